// Pure rules of the provider store: header actions across providers, inline
// panels of a room and navigation items.
import type {
  ChatHeaderAction,
  ChatHeaderActionsHandler,
  ChatHeaderInlineRegistration,
  InlinePanelPosition,
  NavigationMenuItemRegistration,
} from './types';

export const DEFAULT_NAVIGATION_ORDER = 100;
export const INLINE_POSITION_ORDER: readonly InlinePanelPosition[] = ['before_search', 'after_search', 'before_info', 'after_info'];

type Warn = (message: string, error: unknown) => void;
const defaultWarn: Warn = (message, error) => console.warn(message, error);

/**
 * Every provider's actions for the room, highest priority first (missing
 * counts 0). A handler that throws or answers something other than a list
 * costs only its own buttons.
 */
export function collectChatHeaderActions(handlers: ReadonlyMap<string, ChatHeaderActionsHandler>, roomId: string, warn: Warn = defaultWarn): ChatHeaderAction[] {
  const all: ChatHeaderAction[] = [];
  for (const [appId, handler] of handlers) {
    try {
      const actions = handler(roomId);
      if (!Array.isArray(actions)) continue;
      for (const action of actions) {
        if (action && typeof action.id === 'string' && typeof action.onClick === 'function') all.push(action);
      }
    } catch (error) {
      warn(`[Providers] Chat-header actions of ${appId} failed:`, error);
    }
  }
  // Array.prototype.sort is stable: equal priorities keep the providers' order.
  return all.sort((a, b) => (numberOr(b.priority, 0)) - (numberOr(a.priority, 0)));
}

/** Whether the header shows an action in the room: `isAvailable` not false (a throwing check hides it). */
export function isActionShown(action: ChatHeaderAction, roomId: string, warn: Warn = defaultWarn): boolean {
  if (!action.isAvailable) return true;
  try {
    return action.isAvailable(roomId) !== false;
  } catch (error) {
    warn(`[Providers] Availability check of ${action.id} failed:`, error);
    return false;
  }
}

/** The test id of an action's button: the part of its id after the last ":". */
export function actionTestId(actionId: string): string {
  return `chat-header-action-${actionId.slice(actionId.lastIndexOf(':') + 1)}`;
}

function numberOr(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

function positionRank(position: unknown): number {
  return INLINE_POSITION_ORDER.indexOf(position as InlinePanelPosition); // -1 sorts before all
}

/** The inline panels available in the room, with their app ids, by position then priority (highest first). */
export function inlinePanelsForRoom(
  panels: ReadonlyMap<string, readonly ChatHeaderInlineRegistration[]>,
  roomId: string | null,
  warn: Warn = defaultWarn,
): ChatHeaderInlineRegistration[] {
  const out: ChatHeaderInlineRegistration[] = [];
  for (const [appId, list] of panels) {
    for (const panel of list) {
      if (roomId !== null && panel.isAvailable) {
        let available = false;
        try {
          available = panel.isAvailable(roomId) === true;
        } catch (error) {
          warn(`[Providers] Availability check of ${appId}/${panel.id} failed:`, error);
        }
        if (!available) continue;
      }
      out.push({ ...panel, appId });
    }
  }
  return out.sort((a, b) => positionRank(a.position) - positionRank(b.position) || numberOr(b.priority, 0) - numberOr(a.priority, 0));
}

export function navigationOrder(item: NavigationMenuItemRegistration): number {
  return numberOr(item.order, DEFAULT_NAVIGATION_ORDER);
}

/** Whether registering `next` would change nothing (same id, title, icon, app, order and badge). */
export function sameNavigationItem(existing: NavigationMenuItemRegistration, next: NavigationMenuItemRegistration): boolean {
  return (
    existing.id === next.id &&
    existing.title === next.title &&
    existing.icon === next.icon &&
    existing.appId === next.appId &&
    navigationOrder(existing) === navigationOrder(next) &&
    existing.badge === next.badge
  );
}

/** The list with `item` in place of any item of the same id, sorted by order (smaller first). */
export function withNavigationItem(items: readonly NavigationMenuItemRegistration[], item: NavigationMenuItemRegistration): NavigationMenuItemRegistration[] {
  return [...items.filter((i) => i.id !== item.id), item].sort((a, b) => navigationOrder(a) - navigationOrder(b));
}
