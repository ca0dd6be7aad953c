// Opening the device page from places that do not hold the messenger's screen
// state (the composer's device button, the security summary). The messenger
// hands in how it opens the page while it is shown.
let opener: (() => void) | null = null;

/** Sets (or, with null, clears) how the device page opens; returns the clearing. */
export function setDevicesPageOpener(open: (() => void) | null): () => void {
  opener = open;
  return () => {
    if (opener === open) opener = null;
  };
}

export function openDevicesPage(): void {
  opener?.();
}

export function canOpenDevicesPage(): boolean {
  return opener !== null;
}
