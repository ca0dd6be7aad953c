// Registrations of the settings features: the settings menu and pages, the
// profile pages, the devices page, and the background notifications and page
// zoom, which live as long as the messenger.
import { useStore } from 'zustand';
import type { MatrixClient } from 'matrix-js-sdk';
import { BackgroundNotifications } from '../../../features/notifications';
import { PageZoom } from '../../../features/settings-screens/pageZoom';
import { useTranslation } from '../../../shared/i18n';
import { Spinner } from '../../../shared/ui';
import { isEffectiveDMRoom } from '../../../system/matrix';
import { navigationStore } from '../../../system/state/navigation';
import { SidebarHeader } from '../../../widgets/chat-sidebar';
import { registerMainScreen, registerMessengerOverlay, registerSectionSidebar, type MessengerPlaceProps } from '../extensions';
import { lazyPlace } from '../lazyPlace';
import type { ScreenStore } from '../screenState';
import { createMessengerActions } from '../useMessengerActions';

function Loading() {
  const { t } = useTranslation();
  return <Spinner label={t('common.loading')} />;
}

function MenuLoading() {
  const { t } = useTranslation();
  return (
    <div className="vy-sidebar">
      <SidebarHeader title={t('nav.settings')} />
    </div>
  );
}

// The settings and profile screens and the device page load when first opened.
const settingsWidgets = () => import('../../../widgets/settings');
const SettingsMenu = lazyPlace(() => settingsWidgets().then((m) => m.SettingsMenu), <MenuLoading />);
const SettingsContent = lazyPlace(() => settingsWidgets().then((m) => m.SettingsContent), <Loading />);
const ProfileContent = lazyPlace(() => settingsWidgets().then((m) => m.ProfileContent), <Loading />);
const DevicesPage = lazyPlace(() => import('../../../features/devices').then((m) => m.DevicesPage), <Loading />);

function SettingsSidebar({ client, screen }: MessengerPlaceProps) {
  const page = useStore(screen, (s) => s.settingsPage);
  return <SettingsMenu client={client} page={page} onPage={screen.getState().chooseSettingsPage} />;
}

function SettingsScreen({ client, screen }: MessengerPlaceProps) {
  const page = useStore(screen, (s) => s.settingsPage);
  return <SettingsContent client={client} page={page} onBack={() => screen.getState().chooseSettingsPage(null)} />;
}

function ProfileScreen({ client, screen }: MessengerPlaceProps) {
  const page = useStore(screen, (s) => s.profilePage);
  return <ProfileContent client={client} page={page} onBack={() => screen.getState().setProfilePage(null)} />;
}

function DevicesScreen({ client, screen }: MessengerPlaceProps) {
  return <DevicesPage client={client} onClose={() => screen.getState().closeDevicesPage()} />;
}

/**
 * Shows the room of a clicked notification: in the section that lists it
 * (chats for direct chats, groups otherwise) unless a section that can show
 * any room is open.
 */
export function openRoomFromNotification(client: MatrixClient, screen: ScreenStore, roomId: string): void {
  const actions = createMessengerActions(client, screen);
  const room = client.getRoom(roomId);
  const section = navigationStore.getState().activeSection;
  const wanted = room && !isEffectiveDMRoom(room) ? 'groups' : 'chats';
  if (section !== wanted && section !== 'folders') actions.changeSection(wanted);
  actions.selectRoom(roomId);
}

function Notifications({ client, screen }: MessengerPlaceProps) {
  return <BackgroundNotifications client={client} onOpenRoom={(roomId) => openRoomFromNotification(client, screen, roomId)} />;
}

registerSectionSidebar('settings', SettingsSidebar);
registerMainScreen('settings', SettingsScreen);
registerMainScreen('profile', ProfileScreen);
registerMainScreen('devices', DevicesScreen);
registerMessengerOverlay('notifications', Notifications);
registerMessengerOverlay('page-zoom', PageZoom);
