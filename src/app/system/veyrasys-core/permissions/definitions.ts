// The permission ids an app can declare, with what each one means and how
// risky it is.
export type VeyraSysPermissionCategory = 'user' | 'network' | 'storage' | 'matrix' | 'crypto' | 'ui' | 'system' | 'client';
export type PermissionRisk = 'low' | 'medium' | 'high' | 'critical';

export interface VeyraSysPermissionInfo {
  id: string;
  category: VeyraSysPermissionCategory;
  name: string;
  description: string;
  risk: PermissionRisk;
  defaultGranted: boolean;
}

type Row = [id: string, category: VeyraSysPermissionCategory, name: string, description: string, risk: PermissionRisk, defaultGranted: boolean];

const ROWS: Row[] = [
  ['user.profile.read', 'user', 'Read User Profile', 'Read current user profile (userId, displayName, avatar)', 'low', true],
  ['network.fetch', 'network', 'Network Access', 'Fetch external URLs via proxy server', 'medium', false],
  ['network.websocket', 'network', 'WebSocket Connections', 'Open WebSocket connections to external servers', 'high', false],
  ['storage.read', 'storage', 'Read Storage', 'Read data from local storage', 'low', true],
  ['storage.write', 'storage', 'Write Storage', 'Write data to local storage', 'low', true],
  ['storage.indexeddb', 'storage', 'IndexedDB Access', 'Access IndexedDB for larger data storage', 'medium', false],
  ['matrix.read.messages', 'matrix', 'Read Messages', 'Read messages from rooms', 'medium', false],
  ['matrix.send.messages', 'matrix', 'Send Messages', 'Send messages to rooms on your behalf', 'high', false],
  ['matrix.read.state', 'matrix', 'Read Room State', 'Read room settings and member list', 'low', false],
  ['matrix.write.state', 'matrix', 'Modify Room Settings', 'Change room settings and state', 'high', false],
  ['matrix.read.rooms', 'matrix', 'List Rooms', 'List rooms you participate in and read their metadata', 'low', false],
  ['matrix.read.account_data', 'matrix', 'Read Account Data', 'Read your account settings and preferences', 'medium', false],
  ['matrix.write.account_data', 'matrix', 'Write Account Data', 'Modify your account settings', 'high', false],
  ['matrix.user.profile', 'matrix', 'User Profile', 'Access your user profile information', 'low', false],
  ['crypto.read', 'crypto', 'Read Public Keys', 'Read public keys of users and devices', 'low', false],
  ['crypto.verify', 'crypto', 'Verify Signatures', 'Verify signatures and user verification status', 'low', false],
  ['crypto.sign', 'crypto', 'Sign Data', 'Sign data with device key (requires user confirmation)', 'medium', false],
  ['crypto.encrypt', 'crypto', 'Encrypt Data', 'Encrypt data for rooms user is member of', 'medium', false],
  ['crypto.decrypt', 'crypto', 'Decrypt Data', 'Decrypt data from rooms (sensitive operation)', 'high', false],
  ['crypto.keys.public', 'crypto', 'Access Public Keys', 'Access public device keys for verification UI', 'medium', false],
  ['crypto.keys.private', 'crypto', 'Access Private Keys', 'Access private keys (almost never granted)', 'critical', false],
  ['crypto.secureStore', 'crypto', 'Secure Storage', 'Use encrypted local storage for app secrets', 'medium', false],
  ['ui.notifications', 'ui', 'Notifications', 'Show desktop notifications', 'low', false],
  ['ui.fullscreen', 'ui', 'Fullscreen', 'Enter fullscreen mode', 'low', true],
  ['ui.clipboard', 'ui', 'Clipboard', 'Read and write clipboard content', 'medium', false],
  ['ui.camera', 'ui', 'Camera', 'Access device camera', 'high', false],
  ['ui.microphone', 'ui', 'Microphone', 'Access device microphone', 'high', false],
  ['system.background', 'system', 'Background Execution', 'Run in background when not visible', 'medium', false],
  ['system.autostart', 'system', 'Auto-start', 'Start automatically on login', 'low', false],
  ['client.voice.write', 'client', 'Register Voice Provider', 'Register as a VoIP provider in the client', 'high', false],
  ['client.theme.write', 'client', 'Apply Theme', 'Apply theme customizations in the client', 'medium', false],
  ['client.sounds.write', 'client', 'Configure Sounds', 'Configure notification sounds in the client', 'low', false],
  ['client.inline_panel', 'client', 'Inline Panel', 'Register inline panel in chat header for contextual actions', 'medium', false],
  ['network.gateway', 'network', 'Gateway Access', 'Access authenticated Gateway API for app backends', 'medium', false],
];

export const VEYRASYS_PERMISSIONS: ReadonlyMap<string, VeyraSysPermissionInfo> = new Map(
  ROWS.map(([id, category, name, description, risk, defaultGranted]) => [id, Object.freeze({ id, category, name, description, risk, defaultGranted })]),
);

export const PERMISSION_IDS: readonly string[] = ROWS.map((row) => row[0]);

export type VeyraSysPermission = (typeof ROWS)[number][0];

export const PERMISSION_CATEGORIES: readonly VeyraSysPermissionCategory[] = ['user', 'network', 'storage', 'matrix', 'crypto', 'ui', 'system', 'client'];

export const CATEGORY_LABELS: Readonly<Record<VeyraSysPermissionCategory, string>> = {
  user: 'User',
  network: 'Network',
  storage: 'Storage',
  matrix: 'Matrix',
  crypto: 'Crypto',
  ui: 'UI',
  system: 'System',
  client: 'Client',
};

export const RISK_COLORS: Readonly<Record<PermissionRisk, string>> = {
  low: '#22c55e',
  medium: '#f59e0b',
  high: '#ef4444',
  critical: '#dc2626',
};

export function getPermissionInfo(permission: string): VeyraSysPermissionInfo | undefined {
  return VEYRASYS_PERMISSIONS.get(permission);
}

/** What the permission dialog shows for an id: unknown ids are high risk. */
export function describePermission(permission: string): VeyraSysPermissionInfo {
  return (
    getPermissionInfo(permission) ?? { id: permission, category: 'system', name: permission, description: 'Unknown permission', risk: 'high', defaultGranted: false }
  );
}

export const isHighRisk = (risk: PermissionRisk) => risk === 'high' || risk === 'critical';

/** The known permissions of a list grouped by category, groups in order of first appearance. */
export function groupPermissions(permissions: readonly string[]): Array<{ category: VeyraSysPermissionCategory; permissions: VeyraSysPermissionInfo[] }> {
  const groups = new Map<VeyraSysPermissionCategory, VeyraSysPermissionInfo[]>();
  for (const id of permissions) {
    const info = getPermissionInfo(id);
    if (!info) continue;
    const list = groups.get(info.category) ?? [];
    if (!list.some((p) => p.id === id)) list.push(info);
    groups.set(info.category, list);
  }
  return [...groups].map(([category, list]) => ({ category, permissions: list }));
}
