import type { MatrixClient } from 'matrix-js-sdk';
import { MessagesSquare, UserRound } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import type { InlinePanelProps, MainAreaContent } from '../../system/state/navigation';
import { Icon, Spinner } from '../../shared/ui';
import type { ChatAreaProps } from '../../widgets/chat-area/ChatArea';
import type { InlinePanelHostProps } from '../../widgets/inline-panel/InlinePanelHost';
import { installChatAreaTestHooks } from '../../widgets/chat-area/testHooks';
import { useProviderPanelTitle } from '../../features/provider-slots';
import { mainScreen } from './extensions';
import { lazyPlace } from './lazyPlace';
import type { ProfilePage, ScreenStore, SettingsPage } from './screenState';
import { NotImplemented, PlaceBoundary } from './SectionPlaceholder';

export interface MainAreaProps {
  client: MatrixClient;
  content: MainAreaContent;
  selectedRoomId: string | null;
  inlinePanel: string | null;
  inlinePanelProps: InlinePanelProps;
  panelStackDepth: number;
  screen: ScreenStore;
  settingsPage: SettingsPage | null;
  profilePage: ProfilePage | null;
  onClosePanel: () => void;
  onBackPanel: () => void;
}

function Loading() {
  const { t } = useTranslation();
  return <Spinner label={t('common.loading')} />;
}

// Tests open rooms through the chat area's hooks before its code has loaded.
if (__VEYRA_TEST_HOOKS__) installChatAreaTestHooks();

// The chat area and the inline panels load when the first room or panel is shown.
const ChatArea = lazyPlace<ChatAreaProps>(() => import('../../widgets/chat-area/ChatArea').then((m) => m.ChatArea), <Loading />);
const InlinePanelHost = lazyPlace<InlinePanelHostProps>(() => import('../../widgets/inline-panel/InlinePanelHost').then((m) => m.InlinePanelHost), <Loading />);

function Placeholder({ icon, title, hint }: { icon: typeof MessagesSquare; title: string; hint: string }) {
  return (
    <div className="vy-main-empty">
      <span className="vy-main-empty__icon">
        <Icon icon={icon} size={40} strokeWidth={1.6} />
      </span>
      <h2 className="vy-main-empty__title">{title}</h2>
      <p className="vy-main-empty__hint">{hint}</p>
    </div>
  );
}

/** The one thing the main area shows, chosen by the navigation rules. */
export function MainArea(props: MainAreaProps) {
  const { t } = useTranslation();
  const providerTitle = useProviderPanelTitle(props.content === 'inline-panel' ? props.inlinePanel : null, props.inlinePanelProps);
  const Registered = mainScreen(props.content);
  if (Registered) {
    return (
      <PlaceBoundary area={`screen:${props.content}`}>
        <Registered client={props.client} screen={props.screen} />
      </PlaceBoundary>
    );
  }
  switch (props.content) {
    case 'inline-panel':
      return (
        <InlinePanelHost
          client={props.client}
          type={props.inlinePanel ?? ''}
          props={props.inlinePanelProps}
          stackDepth={props.panelStackDepth}
          onClose={props.onClosePanel}
          onBack={props.onBackPanel}
          providerTitle={providerTitle}
        />
      );
    case 'room':
      return <ChatArea roomId={props.selectedRoomId!} />;
    case 'settings':
      return <NotImplemented name={props.settingsPage ?? 'settings'} />;
    case 'profile':
      if (props.profilePage === 'edit') return <NotImplemented name="edit-profile" />;
      if (props.profilePage) return <NotImplemented name={props.profilePage} />;
      return <Placeholder icon={UserRound} title={t('nav.profile')} hint={t('profile.choose_section')} />;
    case 'apps':
      return <NotImplemented name="apps" />;
    case 'devices':
      return <NotImplemented name="devices" />;
    case 'public-preview':
      return <NotImplemented name="public-preview" />;
    case 'fullscreen-app':
      return <NotImplemented name="fullscreen-app" />;
    case 'anon-browser':
      return <NotImplemented name="anon-browser" />;
    default:
      return <Placeholder icon={MessagesSquare} title={t('chats.select_chat')} hint={t('chats.select_chat_hint')} />;
  }
}
