import { useCallback, useEffect, useMemo, useState } from 'react';
import { useStore } from 'zustand';
import { avatarUrlFromMxc, ownDisplayName, useOwnProfile, useRoom } from '../../entities/room';
import { useClientConfig } from '../../shared/config';
import { useTranslation } from '../../shared/i18n';
import { CLIENT_PATH } from '../../shared/routes/paths';
import { ErrorBoundary, ResizablePanel, cx } from '../../shared/ui';
import { useMatrixClient } from '../../system/client/lifecycle/clientContext';
import { logoutClient } from '../../system/client/lifecycle/logout';
import { useAuthenticatedMedia } from '../../system/matrix';
import {
  chooseMainArea,
  CHAT_LIST_PANEL_NAME,
  messengerLayout,
  navigationStore,
  buildHashRoutedNavigationUrl,
  setNavigationUrlBuilder,
  PANEL_WIDTH_BIG_STEP,
  PANEL_WIDTH_DEFAULT,
  PANEL_WIDTH_MAX,
  PANEL_WIDTH_MIN,
  PANEL_WIDTH_STEP,
  useNavigationStore,
  type ControlSection,
  type MessengerViewState,
} from '../../system/state/navigation';
import { useBindRoomStores } from '../../system/state/rooms';
import { openWebAppFromDeepLink } from '../../system/veyrasys-core';
import { ChatSidebar, type CreateKind } from '../../widgets/chat-sidebar';
import { BottomTabBar } from './BottomTabBar';
import { ControlRail } from './ControlRail';
import { GroupsPanel } from './GroupsPanel';
import { LogoutDialog } from './LogoutDialog';
import { MainArea } from './MainArea';
import { ProfileMenu } from './ProfileMenu';
import { messengerOverlays, railItemsComponent, sectionSidebar } from './extensions';
import './plugins';
import { createScreenState } from './screenState';
import { PlaceBoundary, SectionPlaceholder } from './SectionPlaceholder';
import { useMessengerActions } from './useMessengerActions';
import { useWebAppDeepLink } from './useWebAppDeepLink';
import { useWindowWidth } from './useWindowWidth';
import './PageIM.css';

/** Under hash routing the router owns the fragment; history URLs then stay below the messenger's route. */
function useHashRoutedHistoryUrls(): void {
  const { routing } = useClientConfig();
  const hash = routing?.hash === true;
  const basename = routing?.basename ?? '/';
  // Runs before the history listener (declared later) records its first entry.
  useEffect(() => {
    if (!hash) return;
    setNavigationUrlBuilder((state) => buildHashRoutedNavigationUrl(state, basename, CLIENT_PATH));
    return () => setNavigationUrlBuilder(null);
  }, [hash, basename]);
}

/**
 * The messenger's main screen: the control rail (or the tab bar on phones),
 * the section's sidebar and the main area, laid out by the window's width.
 */
export function PageIM() {
  const { t } = useTranslation();
  const client = useMatrixClient();
  useBindRoomStores(client);
  const [screen] = useState(createScreenState);
  const local = useStore(screen);
  const nav = useNavigationStore((s) => s);
  const width = useWindowWidth();
  const roomKnown = useRoom(client, nav.selectedRoomId) !== null;
  const profile = useOwnProfile(client);
  const userName = ownDisplayName(profile, t('profile.user_fallback'));
  const avatarUrl = useAuthenticatedMedia(client, avatarUrlFromMxc(client, profile.avatarMxc, 80));
  const [logoutOpen, setLogoutOpen] = useState(false);
  const actions = useMessengerActions(client, screen);

  useHashRoutedHistoryUrls();
  useEffect(() => navigationStore.getState().initBrowserHistoryListener(), []);
  useWebAppDeepLink(openWebAppFromDeepLink);
  const railApps = useMemo(() => {
    const RailItems = railItemsComponent();
    return RailItems ? (
      <PlaceBoundary area="rail:apps">
        <RailItems client={client} screen={screen} />
      </PlaceBoundary>
    ) : undefined;
  }, [client, screen]);

  const view: MessengerViewState = {
    activeSection: nav.activeSection,
    selectedRoomId: nav.selectedRoomId,
    selectedRoomKnown: roomKnown,
    inlinePanel: nav.inlinePanel,
    anonBrowserOpen: local.anonBrowserOpen,
    fullScreenAppId: local.fullScreenAppId,
    publicPreview: local.publicPreview !== null,
    devicesPageOpen: local.devicesPageOpen,
    settingsPage: local.settingsPage,
    profilePage: local.profilePage,
  };
  const layout = messengerLayout(width, view);
  const content = chooseMainArea(view);

  const onSection = useCallback((section: ControlSection) => actions.changeSection(section), [actions]);
  const onCreate = useCallback((kind: CreateKind) => actions.create(kind), [actions]);

  let sidebar;
  const RegisteredSidebar = sectionSidebar(nav.activeSection);
  if (RegisteredSidebar) {
    sidebar = (
      <PlaceBoundary area={`sidebar:${nav.activeSection}`}>
        <RegisteredSidebar client={client} screen={screen} />
      </PlaceBoundary>
    );
  }
  else switch (nav.activeSection) {
    case 'settings':
      sidebar = <SectionPlaceholder title={t('nav.settings')} name="settings" />;
      break;
    case 'profile':
      sidebar = (
        <ProfileMenu
          userId={profile.userId}
          userName={userName}
          avatarUrl={avatarUrl}
          page={local.profilePage}
          onPage={local.setProfilePage}
          onLogout={() => setLogoutOpen(true)}
        />
      );
      break;
    case 'folders':
      sidebar = <SectionPlaceholder title={t('nav.folders')} name="folders" />;
      break;
    case 'groups':
      sidebar = (
        <GroupsPanel
          client={client}
          screen={screen}
          selectedRoomId={nav.selectedRoomId}
          onSelectRoom={actions.selectRoom}
          onRoomLeft={actions.roomLeft}
          onCreate={onCreate}
        />
      );
      break;
    case 'apps':
      sidebar = <SectionPlaceholder title={t('nav.apps')} name="apps" />;
      break;
    default:
      sidebar = (
        <ChatSidebar
          client={client}
          searchText={local.searchText}
          onSearchTextChange={local.setSearchText}
          archiveView={local.archiveView}
          onArchiveViewChange={local.setArchiveView}
          selectedRoomId={nav.selectedRoomId}
          onSelectRoom={actions.selectRoom}
          onRoomLeft={actions.roomLeft}
          newChatMenuOpen={local.newChatMenuOpen}
          onNewChatMenuOpenChange={local.setNewChatMenuOpen}
          onCreate={onCreate}
        />
      );
  }

  return (
    <div
      className={cx('vy-im', `vy-im--spacing-${layout.spacing}`, layout.showTabBar && 'vy-im--with-tabbar')}
      data-testid="messenger"
    >
      <div className="vy-im__row">
        {layout.showRail && (
          <ControlRail
            activeSection={nav.activeSection}
            appActive={local.fullScreenAppId !== null}
            userName={userName}
            avatarUrl={avatarUrl}
            onSection={onSection}
            appItems={railApps}
          />
        )}
        {layout.showSidebar && (
          <ResizablePanel
            className={cx('vy-im__sidebar', layout.sidebarFullWidth && 'vy-im__sidebar--full')}
            storageName={CHAT_LIST_PANEL_NAME}
            defaultWidth={PANEL_WIDTH_DEFAULT}
            minWidth={PANEL_WIDTH_MIN}
            maxWidth={PANEL_WIDTH_MAX}
            step={PANEL_WIDTH_STEP}
            largeStep={PANEL_WIDTH_BIG_STEP}
            handleLabel={t('common.resize_panel')}
            resizable={!layout.sidebarFullWidth}
          >
            {sidebar}
          </ResizablePanel>
        )}
        {layout.showMainArea && (
          <main className="vy-im__main">
            <MainArea
              client={client}
              content={content}
              selectedRoomId={nav.selectedRoomId}
              inlinePanel={nav.inlinePanel}
              inlinePanelProps={nav.inlinePanelProps}
              panelStackDepth={nav.panelStack.length}
              screen={screen}
              settingsPage={local.settingsPage}
              profilePage={local.profilePage}
              onClosePanel={nav.closeInlinePanel}
              onBackPanel={nav.goBackPanel}
            />
          </main>
        )}
      </div>
      {layout.showTabBar && <BottomTabBar activeSection={nav.activeSection} userName={userName} avatarUrl={avatarUrl} onSection={onSection} />}
      {messengerOverlays().map(([id, Overlay]) => (
        <ErrorBoundary key={id} area={`overlay:${id}`} fallback={null}>
          <Overlay client={client} screen={screen} />
        </ErrorBoundary>
      ))}
      <LogoutDialog open={logoutOpen} onClose={() => setLogoutOpen(false)} logout={() => logoutClient(client)} />
    </div>
  );
}
