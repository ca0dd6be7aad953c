import { useEffect, useLayoutEffect, useMemo, useState } from 'react';
import { t } from '../../shared/i18n';
import { ErrorBoundary, SplashScreen, UI_CONFIG_CLASSES } from '../../shared/ui';
import { getFallbackSession, loadFallbackSession } from '../../system/session/session';
import { LIST_PREVIEW_KEY, startupPicture, storedSection, type StartupPicture } from '../../system/state/rooms/listPreviewReader';
import { getSettings } from '../../system/state/settings/settings';
import { applyBodyAppearance, bodyAppearance, themeFor } from '../../system/state/settings/theme';
import { pageStorage } from '../../shared/utils/pageStorage';

// The picture's code is not part of the bundle every signed-out page loads:
// when a picture is stored it is fetched as the page starts, alongside the
// session's read that the first frame waits for, so it is normally there for
// that frame.
type PictureCode = typeof import('../../widgets/startup-list-preview/StartupListPreview');
let pictureCode: PictureCode | null = null;
let pictureLoad: Promise<PictureCode> | null = null;
/** Loads the picture's code (once). */
export const loadPictureCode = () => (pictureLoad ??= import('../../widgets/startup-list-preview/StartupListPreview').then((code) => (pictureCode = code)));
try {
  if (pageStorage()?.getItem(LIST_PREVIEW_KEY) != null) loadPictureCode().catch(() => undefined);
} catch {
  // Storage refused: there is no picture to draw.
}

/** The picture's code once it is there (null until then, and when it failed to load). */
function usePictureCode(wanted: boolean): PictureCode | null {
  const [code, setCode] = useState(pictureCode);
  useEffect(() => {
    if (code || !wanted) return;
    let live = true;
    loadPictureCode()
      .then((loaded) => live && setCode(loaded))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [code, wanted]);
  return code;
}

function BootSplash() {
  return <SplashScreen message={t('common.starting_secure_session')} />;
}

/** The stored session's user once it is read (null while it is unknown or when there is none). */
function useStoredSessionUser(): string | null {
  const [userId, setUserId] = useState(() => getFallbackSession()?.userId ?? null);
  useEffect(() => {
    if (userId) return;
    let live = true;
    loadFallbackSession()
      .then((session) => live && session && setUserId(session.userId))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [userId]);
  return userId;
}

/**
 * The user's theme from the first frame the picture is drawn in (the
 * signed-out default is dark); the messenger keeps it up to date afterwards.
 */
function useSignedInAppearance(): void {
  useLayoutEffect(() => {
    try {
      const settings = getSettings();
      const light = typeof window.matchMedia === 'function' && window.matchMedia('(prefers-color-scheme: light)').matches;
      applyBodyAppearance(document.body, bodyAppearance(UI_CONFIG_CLASSES, themeFor(settings.themeMode, light), settings));
    } catch {
      // Settings unreadable: the default theme stays.
    }
  }, []);
}

function StoredListPicture({ code, picture, userId }: { code: PictureCode; picture: StartupPicture; userId: string }) {
  useSignedInAppearance();
  return <code.StartupListPreview section={picture.section} rows={picture.rows} userId={userId} />;
}

/**
 * What the page shows while it starts, before the route it opens has drawn:
 * with a stored session, the chat list its user left (a picture kept in
 * storage, the same the messenger's own start-up screen draws, so the switch
 * to it shows nothing moving); otherwise the product splash. Drawn from the
 * main bundle, so the list shows before the messenger's code has loaded.
 */
export function StartupSplash() {
  const userId = useStoredSessionUser();
  const picture = useMemo(() => startupPicture(userId, storedSection()), [userId]);
  const code = usePictureCode(picture !== null);
  if (!picture || !userId || !code) return <BootSplash />;
  return (
    <div data-testid="startup-splash" style={{ height: '100%' }}>
      <ErrorBoundary area="startup-preview" fallback={<BootSplash />}>
        <StoredListPicture code={code} picture={picture} userId={userId} />
      </ErrorBoundary>
    </div>
  );
}
