// Version ordering and the small rules of the update checks.

export interface ParsedVersion {
  /** Dot-separated numbers; any count ("0.0.73.1" has four). */
  core: number[];
  /** Pre-release identifiers after "-", empty for a release. */
  prerelease: string[];
}

function leadingNumber(part: string): number {
  const match = /^\d+/.exec(part);
  return match ? Number(match[0]) : 0;
}

/**
 * Reads a version as the update feeds write it: an optional "v", numbers
 * separated by dots (a part that does not start with digits counts as 0), an
 * optional pre-release after "-", and build metadata after "+" (ignored).
 */
export function parseVersion(text: string): ParsedVersion {
  let rest = text.trim();
  if (/^[vV]\d/.test(rest)) rest = rest.slice(1);
  const plus = rest.indexOf('+');
  if (plus >= 0) rest = rest.slice(0, plus);
  const dash = rest.indexOf('-');
  const corePart = dash >= 0 ? rest.slice(0, dash) : rest;
  const prerelease = dash >= 0 ? rest.slice(dash + 1).split('.').filter((id) => id !== '') : [];
  return { core: corePart.split('.').map(leadingNumber), prerelease };
}

function compareIdentifiers(a: string, b: string): number {
  const an = /^\d+$/.test(a);
  const bn = /^\d+$/.test(b);
  if (an && bn) return Math.sign(Number(a) - Number(b));
  if (an !== bn) return an ? -1 : 1; // numbers sort before words
  return a < b ? -1 : a > b ? 1 : 0;
}

/**
 * Orders two versions: the numbers part by part (a missing part is 0), then
 * a pre-release before its release, pre-releases identifier by identifier
 * as semantic versioning orders them (the shell's updater orders them the
 * same way).
 */
export function compareVersions(a: string, b: string): number {
  const x = parseVersion(a);
  const y = parseVersion(b);
  const length = Math.max(x.core.length, y.core.length);
  for (let i = 0; i < length; i++) {
    const d = (x.core[i] ?? 0) - (y.core[i] ?? 0);
    if (d !== 0) return Math.sign(d);
  }
  if (x.prerelease.length === 0 && y.prerelease.length === 0) return 0;
  if (x.prerelease.length === 0) return 1; // a release sorts after its pre-releases
  if (y.prerelease.length === 0) return -1;
  for (let i = 0; i < Math.min(x.prerelease.length, y.prerelease.length); i++) {
    const d = compareIdentifiers(x.prerelease[i], y.prerelease[i]);
    if (d !== 0) return d;
  }
  return Math.sign(x.prerelease.length - y.prerelease.length);
}

/** Whether the published version is strictly higher than the local one. */
export function isRemoteNewer(local: string, remote: string): boolean {
  return compareVersions(remote, local) > 0;
}

// -- the gate -------------------------------------------------------------------

export const UPDATE_CHECK_INTERVAL_MS = 1_800_000;

/** Progress of a download, from the updater's channel events. */
export interface DownloadProgress {
  received: number;
  /** Bytes expected, when the server said. */
  total: number | null;
  finished: boolean;
}

export const NO_PROGRESS: DownloadProgress = { received: 0, total: null, finished: false };

/** Folds one updater event ("Started", "Progress", "Finished") into the progress. */
export function nextProgress(progress: DownloadProgress, message: unknown): DownloadProgress {
  if (!message || typeof message !== 'object') return progress;
  const { event, data } = message as { event?: unknown; data?: Record<string, unknown> };
  if (event === 'Started') {
    const length = data?.contentLength;
    return { received: 0, total: typeof length === 'number' && length > 0 ? length : null, finished: false };
  }
  if (event === 'Progress') {
    const chunk = data?.chunkLength;
    return typeof chunk === 'number' && chunk > 0 ? { ...progress, received: progress.received + chunk } : progress;
  }
  if (event === 'Finished') return { ...progress, finished: true };
  return progress;
}

/** Whole percent of the download, or null while the size is unknown. */
export function progressPercent(progress: DownloadProgress): number | null {
  if (progress.finished) return 100;
  if (!progress.total) return null;
  return Math.min(100, Math.round((progress.received / progress.total) * 100));
}
