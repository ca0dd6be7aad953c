// What the user typed into the "Username or Email" field, and the login
// request bodies built from it.

/** "@name:server" and the other sigils; only "@" ids are user ids. */
const MATRIX_ID = /^([@$+#])([^\s:]+):(\S+)$/;

/**
 * A local part of dot-separated atoms (no white space, none of < > ( ) [ ] \ , ; : @ ")
 * or a quoted string, an "@", then a bracketed IPv4 address or dotted labels
 * ending in a label of at least two letters.
 */
const EMAIL =
  /^(?:[^<>()[\]\\.,;:\s@"]+(?:\.[^<>()[\]\\.,;:\s@"]+)*|".+")@(?:\[\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3}\]|(?:[a-zA-Z0-9-]+\.)+[a-zA-Z]{2,})$/;

export function isEmailAddress(text: string): boolean {
  return EMAIL.test(text);
}

export type LoginIdentifier =
  | { kind: 'matrixId'; localpart: string; server: string }
  | { kind: 'email'; address: string }
  | { kind: 'username'; user: string };

/** Classifies the trimmed user field: a full user id, an e-mail address, or a plain name. */
export function classifyLoginIdentifier(typed: string): LoginIdentifier {
  const text = typed.trim();
  const id = MATRIX_ID.exec(text);
  if (id && id[1] === '@') return { kind: 'matrixId', localpart: id[2], server: id[3] };
  if (isEmailAddress(text)) return { kind: 'email', address: text };
  return { kind: 'username', user: text };
}

export type LoginBody = Record<string, unknown>;

/** Every login asks for a refresh token and names the new device. */
function withCommon(body: LoginBody, deviceName: string): LoginBody {
  return { ...body, refresh_token: true, initial_device_display_name: deviceName };
}

export function passwordLoginBody(identifier: LoginIdentifier, password: string, deviceName: string): LoginBody {
  const id =
    identifier.kind === 'email'
      ? { type: 'm.id.thirdparty', medium: 'email', address: identifier.address }
      : { type: 'm.id.user', user: identifier.kind === 'matrixId' ? identifier.localpart : identifier.user };
  return withCommon({ type: 'm.login.password', identifier: id, password }, deviceName);
}

export function tokenLoginBody(token: string, deviceName: string): LoginBody {
  return withCommon({ type: 'm.login.token', token }, deviceName);
}

/**
 * The device name the homeserver shows in session lists: the desktop shell
 * names the operating system its web view reports, a browser says so.
 */
export function initialDeviceDisplayName(inShell: boolean, platform: string): string {
  if (!inShell) return 'Veyra Web Client';
  const os = platform.toLowerCase();
  if (os.includes('linux')) return 'Veyra Linux Desktop';
  if (os.includes('win')) return 'Veyra Windows Desktop';
  if (os.includes('mac')) return 'Veyra macOS Desktop';
  return 'Veyra Desktop';
}

/** The operating system as the web view reports it. */
export function reportedPlatform(): string {
  if (typeof navigator === 'undefined') return '';
  const data = (navigator as Navigator & { userAgentData?: { platform?: string } }).userAgentData;
  return data?.platform || navigator.platform || '';
}
