// The device page: this device's status and unlock, this device, the
// account's other devices (verify, select, log out) and what the recovery
// key and passphrase are.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import { CryptoEvent, type VerificationRequest } from 'matrix-js-sdk/lib/crypto-api';
import { ChevronDown, Monitor, Pencil, Smartphone, X } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Button, ErrorBoundary, Icon, IconButton, Spinner, cx } from '../../shared/ui';
import { navigationStore } from '../../system/state/navigation';
import { DeviceVerificationModal } from '../verification';
import { DeviceListItem } from './DeviceListItem';
import { DeviceNameEditor } from './DeviceNameEditor';
import { loadCryptoStatus, loadDevices, renameDevice, requestOwnDeviceVerification, type CryptoStatus } from './deviceSecurity';
import { LogoutDeviceDialog, type LogoutTarget } from './LogoutDeviceDialog';
import { deviceKind, orderDevices, othersInitiallyOpen, selectAllOthers, toggleSelected, type Device } from './rules';
import { SAMPLE_RECOVERY_KEY, SecurityStatusSection } from './SecurityStatusSection';
import './devices.css';

export interface DevicesPageProps {
  client: MatrixClient;
  onClose?: () => void;
}

interface PageData {
  devices: Device[];
  crypto: CryptoStatus | null;
}

function useDevicePageData(client: MatrixClient) {
  const [data, setData] = useState<PageData | null>(null);
  const running = useRef<Promise<void> | null>(null);
  const again = useRef(false);
  const loadOnce = useCallback(async () => {
    let devices: Device[] = [];
    let crypto: CryptoStatus | null = null;
    try {
      devices = await loadDevices(client);
      crypto = await loadCryptoStatus(client, devices);
    } catch (error) {
      console.warn('Failed to load devices:', error);
    }
    setData((previous) => ({ devices: devices.length > 0 || !previous ? devices : previous.devices, crypto: crypto ?? previous?.crypto ?? null }));
  }, [client]);
  // One load at a time; a request during a load runs once more after it.
  const load = useCallback((): Promise<void> => {
    if (running.current) {
      again.current = true;
      return running.current;
    }
    const run = (async () => {
      do {
        again.current = false;
        await loadOnce();
      } while (again.current);
    })().finally(() => {
      running.current = null;
    });
    running.current = run;
    return run;
  }, [loadOnce]);
  useEffect(() => {
    void load();
    // A verification finishing (here or on another device) changes the trust the page shows.
    const me = client.getUserId();
    const onDevices = (users: string[]) => users.includes(me ?? '') && void load();
    const onTrust = (userId: string) => userId === me && void load();
    client.on(CryptoEvent.DevicesUpdated, onDevices);
    client.on(CryptoEvent.UserTrustStatusChanged, onTrust);
    return () => {
      client.removeListener(CryptoEvent.DevicesUpdated, onDevices);
      client.removeListener(CryptoEvent.UserTrustStatusChanged, onTrust);
    };
  }, [client, load]);
  return { data, reload: load, setData };
}

export function DevicesPage({ client, onClose }: DevicesPageProps) {
  const { t } = useTranslation();
  const { data, reload, setData } = useDevicePageData(client);
  const currentId = client.getDeviceId();
  const { current, others } = useMemo(() => orderDevices(data?.devices ?? [], currentId), [data, currentId]);
  const [selected, setSelected] = useState<Set<string>>(new Set());
  const [othersOpen, setOthersOpen] = useState<boolean | null>(null);
  const [logout, setLogout] = useState<LogoutTarget | null>(null);
  const [verification, setVerification] = useState<{ deviceId: string; request: VerificationRequest | null } | null>(null);
  const [renamingCurrent, setRenamingCurrent] = useState(false);
  const rename = async (deviceId: string, name: string) => {
    await renameDevice(client, deviceId, name);
    setData((d) => (d ? { ...d, devices: d.devices.map((x) => (x.device_id === deviceId ? { ...x, display_name: name } : x)) } : d));
  };
  const now = useMemo(() => new Date(), [data]);

  const open = othersOpen ?? othersInitiallyOpen(others.length);
  const trust = (id: string) => data?.crypto?.trust[id] === true;
  const thisStatus = data?.crypto ? data.crypto.thisDevice : data ? 'unverified' : 'unknown';

  const verify = async (deviceId: string) => {
    if (verification) return;
    setVerification({ deviceId, request: null });
    try {
      const request = await requestOwnDeviceVerification(client, deviceId);
      setVerification({ deviceId, request });
    } catch (error) {
      console.warn('[Devices] Requesting verification failed:', error);
      setVerification(null);
    }
  };

  const selectedIds = others.filter((d) => selected.has(d.device_id)).map((d) => d.device_id);
  return (
    <section className="vy-devices" aria-labelledby="vy-devices-title" data-testid="devices-page">
      <header className="vy-devices__header">
        <h2 id="vy-devices-title" className="vy-devices__title">
          {t('security.devices_page_title')}
        </h2>
        {onClose && <IconButton icon={X} label={t('common.close')} onClick={onClose} />}
      </header>
      {!data ? (
        <div className="vy-devices__loading">
          <Spinner label={t('common.loading')} />
        </div>
      ) : (
        <div className="vy-devices__body">
          <SecurityStatusSection
            client={client}
            status={thisStatus}
            secretStorageExists={data.crypto?.secretStorageExists ?? false}
            onSetup={() => navigationStore.getState().openInlinePanel('device-verification-setup', {})}
          />

          <section className="vy-devices__section" aria-labelledby="vy-devices-current">
            <h3 id="vy-devices-current" className="vy-devices__heading">
              {t('security.devices_current_device')}
            </h3>
            <div className="vy-device vy-device--current" data-testid="current-device">
              <span className={cx('vy-device__icon', thisStatus === 'verified' ? 'vy-device__icon--verified' : 'vy-device__icon--unverified')}>
                <Icon icon={deviceKind(current?.display_name, true) === 'phone' ? Smartphone : Monitor} size={20} />
              </span>
              <span className="vy-device__text">
                {renamingCurrent && current ? (
                  <DeviceNameEditor name={current.display_name ?? ''} onSave={(name) => rename(current.device_id, name)} onDone={() => setRenamingCurrent(false)} />
                ) : (
                  <span className="vy-device__name">
                    {current?.display_name ?? t('security.devices_unknown_device')}
                    <span className="vy-device__tag">{t('security.devices_this_device')}</span>
                  </span>
                )}
                <span className="vy-device__meta">{currentId}</span>
              </span>
              {current && !renamingCurrent && (
                <span className="vy-device__actions">
                  <IconButton icon={Pencil} size="sm" label={t('security.devices_rename')} onClick={() => setRenamingCurrent(true)} />
                </span>
              )}
            </div>
          </section>

          {others.length > 0 && (
            <section className="vy-devices__section" aria-labelledby="vy-devices-others">
              <div className="vy-devices__others-header">
                <button type="button" className="vy-devices__toggle" aria-expanded={open} aria-controls="vy-devices-other-list" onClick={() => setOthersOpen(!open)}>
                  <Icon icon={ChevronDown} size={16} className={cx('vy-devices__chevron', !open && 'vy-devices__chevron--closed')} />
                  <span id="vy-devices-others" className="vy-devices__heading">
                    {t('security.devices_other_devices', { count: others.length })}
                  </span>
                </button>
                <span className="vy-devices__bulk">
                  {selectedIds.length > 0 ? (
                    <>
                      <Button size="sm" variant="ghost" onClick={() => setSelected(new Set())}>
                        {t('security.devices_deselect')}
                      </Button>
                      <Button size="sm" variant="danger" onClick={() => setLogout({ deviceIds: selectedIds, selected: true })}>
                        {t('security.devices_log_out_count', { count: selectedIds.length })}
                      </Button>
                    </>
                  ) : (
                    <Button size="sm" variant="ghost" onClick={() => setSelected(selectAllOthers(others, currentId))}>
                      {t('security.devices_select_all')}
                    </Button>
                  )}
                </span>
              </div>
              {open && (
                <ul id="vy-devices-other-list" className="vy-devices__list">
                  {others.map((device) => (
                    <ErrorBoundary key={device.device_id} area="device-row" fallback={null}>
                      <DeviceListItem
                        device={device}
                        verified={trust(device.device_id)}
                        selected={selected.has(device.device_id)}
                        verifyBusy={verification?.deviceId === device.device_id}
                        now={now}
                        onToggle={() => setSelected((s) => toggleSelected(s, device.device_id, currentId))}
                        onVerify={() => void verify(device.device_id)}
                        onLogout={() => setLogout({ deviceIds: [device.device_id], selected: false, name: device.display_name })}
                        onRename={(name) => rename(device.device_id, name)}
                      />
                    </ErrorBoundary>
                  ))}
                </ul>
              )}
            </section>
          )}

          <aside className="vy-devices__info">
            <p>
              <strong>{t('security.devices_info_recovery_key')}</strong> {t('security.devices_info_is_code')} <code>{SAMPLE_RECOVERY_KEY}</code>
            </p>
            <p>
              <strong>{t('security.devices_info_passphrase')}</strong> {t('security.devices_info_passphrase_text')}
            </p>
          </aside>
        </div>
      )}
      <LogoutDeviceDialog
        client={client}
        target={logout}
        onClose={() => setLogout(null)}
        onLoggedOut={(ids) => {
          setLogout(null);
          setSelected(new Set());
          setData((d) => (d ? { ...d, devices: d.devices.filter((x) => !ids.includes(x.device_id)) } : d));
        }}
      />
      {verification?.request && (
        <DeviceVerificationModal
          request={verification.request}
          onExit={() => {
            setVerification(null);
            void reload();
          }}
        />
      )}
    </section>
  );
}
