// What the start-up benchmarks read from the page: when "Sign In" was
// clicked, when the first room name showed, and when the messenger's own
// list could be used; and the JS heap after garbage collection.

/**
 * Init script: records `__signInAt`, `__firstRoomAt` and `__listUsableAt`
 * (page clock). With "bench-open-groups" in session storage it opens the
 * Groups section as soon as its button exists, the way a user's choice is
 * remembered for the next start (a fresh profile opens on Chats, and the
 * benchmark accounts hold only groups).
 */
export const markers = () => {
  const openGroups = () => {
    if (sessionStorage.getItem('bench-open-groups') !== '1') return;
    const button = [...document.querySelectorAll('nav[aria-label="Sections"] button')].find((b) => (b.getAttribute('aria-label') || b.textContent || '').trim().startsWith('Groups'));
    if (!button) return;
    sessionStorage.removeItem('bench-open-groups');
    button.click();
  };
  const seen = () => {
    openGroups();
    const name = document.querySelector('.vy-room-row__name');
    if (name?.textContent?.trim() && window.__firstRoomAt === undefined) window.__firstRoomAt = performance.now();
    // The messenger's own list (rows that can be chosen), after any picture drawn while it starts.
    const live = document.querySelector('.vy-room-list .vy-room-row__name');
    if (live?.textContent?.trim() && window.__listUsableAt === undefined) window.__listUsableAt = performance.now();
    return window.__firstRoomAt !== undefined && window.__listUsableAt !== undefined;
  };
  new MutationObserver((_, observer) => seen() && observer.disconnect()).observe(document, { childList: true, subtree: true, characterData: true });
  document.addEventListener('click', (event) => {
    const target = event.target instanceof Element ? event.target.closest('button') : null;
    if (target && target.textContent?.trim() === 'Sign In') window.__signInAt = performance.now();
  }, true);
};

export async function heapAfterGc(page) {
  const cdp = await page.context().newCDPSession(page);
  for (let i = 0; i < 3; i++) await cdp.send('HeapProfiler.collectGarbage');
  const { usedSize } = await cdp.send('Runtime.getHeapUsage');
  await cdp.detach();
  return usedSize;
}
