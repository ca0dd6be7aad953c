// Registrations of the encryption features: the chat area's recovery-key form
// and device status, the secret-storage and set-up panels, the device page,
// the recovery key dialog, incoming verification requests, the prompt
// watcher and the key-backup check on the first prepared sync.
import { useEffect, useState } from 'react';
import { useStore } from 'zustand';
import type { MatrixClient, Room } from 'matrix-js-sdk';
import { setDevicesPageOpener } from '../../../features/devices/devicesPageOpener';
import { setRecoveryKeyCopy } from '../../../features/recovery-key/clipboard';
import { recoveryKeyDialog } from '../../../features/recovery-key/recoveryKeyDialogStore';
import { VeyraReceiveSelfDeviceVerification } from '../../../features/verification';
import { setFirstPreparedHook } from '../../../system/client/lifecycle/clientEvents';
import { checkKeyBackup, watchSecretStoragePrompt } from '../../../system/crypto';
import { navigationStore } from '../../../system/state/navigation';
import { registerChatAreaSlots } from '../../../widgets/chat-area/slots';
import { registerPanelBody } from '../../../widgets/inline-panel/panelBodies';
import { copyText } from '../../../widgets/message-bubble/clipboard';
import { registerMainScreen, registerMessengerOverlay, type MessengerPlaceProps } from '../extensions';
import { lazyPlace } from '../lazyPlace';

setFirstPreparedHook('checkKeyBackup', checkKeyBackup);
setRecoveryKeyCopy(copyText);

// The forms, panels, the device page and the recovery key dialog load when first shown.
const recoveryKey = () => import('../../../features/recovery-key');
const devices = () => import('../../../features/devices');

const ChatRecoveryKeyForm = lazyPlace(() =>
  recoveryKey().then(({ RecoveryKeyForm, handleChangeRecoveryKey }) =>
    function ChatRecoveryKeyForm({ client, onClose, onRestored }: { client: MatrixClient; room: Room; onClose: () => void; onRestored: () => void }) {
      return <RecoveryKeyForm client={client} onClose={onClose} onRestored={onRestored} onForgotKey={handleChangeRecoveryKey} />;
    },
  ),
);
const DeviceStatus = lazyPlace(() => devices().then((m) => m.DeviceStatus));
const DevicesPage = lazyPlace(() => devices().then((m) => m.DevicesPage));
const SecretStoragePromptContent = lazyPlace(() => recoveryKey().then((m) => m.SecretStoragePromptContent));
const DeviceVerificationSetupContent = lazyPlace(() => recoveryKey().then((m) => m.DeviceVerificationSetupContent));
const RecoveryKeyModal = lazyPlace(() => recoveryKey().then((m) => m.RecoveryKeyModal));

function ChatDeviceStatus({ client }: { client: MatrixClient; room: Room }) {
  return <DeviceStatus client={client} />;
}

registerChatAreaSlots({ RecoveryKeyForm: ChatRecoveryKeyForm, DeviceStatus: ChatDeviceStatus });

registerPanelBody('secret-storage-prompt', (props, { client, close }) => (
  <SecretStoragePromptContent
    client={client}
    onComplete={close}
    initialMode={props.initialMode === 'setup' || props.initialMode === 'restore' ? props.initialMode : undefined}
  />
));

registerPanelBody('device-verification-setup', (_props, { client, close }) => (
  <div className="vy-recovery-prompt">
    <DeviceVerificationSetupContent client={client} onComplete={close} />
  </div>
));

registerMainScreen('devices', ({ client, screen }: MessengerPlaceProps) => <DevicesPage client={client} onClose={() => screen.getState().closeDevicesPage()} />);

/** The recovery key dialog's code loads the first time it opens, and stays mounted afterwards. */
function RecoveryKeyDialog({ client }: MessengerPlaceProps) {
  const opened = useStore(recoveryKeyDialog, (s) => s.open);
  const [seen, setSeen] = useState(opened);
  if (opened && !seen) setSeen(true);
  return seen ? <RecoveryKeyModal client={client} /> : null;
}

/** Opens the secret-storage prompt when the account needs one, as long as the messenger is shown. */
function SecretStorageWatcher({ client }: MessengerPlaceProps) {
  useEffect(
    () =>
      watchSecretStoragePrompt(client, {
        openPrompt: (initialMode) => navigationStore.getState().openInlinePanel('secret-storage-prompt', { initialMode }),
        isPanelOpen: () => navigationStore.getState().inlinePanel !== null,
        subscribePanel: (listener) => {
          let open = navigationStore.getState().inlinePanel;
          return navigationStore.subscribe((state) => {
            if (state.inlinePanel === open) return;
            open = state.inlinePanel;
            listener();
          });
        },
      }),
    [client],
  );
  return null;
}

/** Lets the composer's device button and the security summary open the device page. */
function DevicesPageOpener({ screen }: MessengerPlaceProps) {
  useEffect(() => setDevicesPageOpener(() => screen.setState({ devicesPageOpen: true })), [screen]);
  return null;
}

registerMessengerOverlay('secret-storage-watcher', SecretStorageWatcher);
registerMessengerOverlay('devices-page-opener', DevicesPageOpener);
registerMessengerOverlay('verification-requests', ({ client }: MessengerPlaceProps) => <VeyraReceiveSelfDeviceVerification client={client} />);
registerMessengerOverlay('recovery-key-dialog', RecoveryKeyDialog);
