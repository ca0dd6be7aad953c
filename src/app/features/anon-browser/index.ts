// The anonymous browser: a remote browser of the maker's service, streamed as
// images with the user's input sent back; launched from the Apps section.
export { AnonBrowserView, type AnonBrowserViewProps } from './AnonBrowserView';
export { BrowserLauncher } from './BrowserLauncher';
export { createBrowserSessionController, SESSION_ERRORS, type BrowserSessionController, type SessionState } from './session';
export { createBrowserApi, type BrowserApi } from './api';
export { addressFromInput, toViewport, streamOrigin, mayCarryToken, parseStreamMessage, type SessionStatus } from './rules';
export { ANON_BROWSER_URL, DEFAULT_VIEWPORT, SEARCH_ENGINE } from './config';
import './anonBrowser.css';
