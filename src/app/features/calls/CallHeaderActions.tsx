// The chat-header actions slot: one round button per provider action that
// is available in the room. A provider that throws loses only its buttons.
import type { MatrixClient, Room } from 'matrix-js-sdk';
import { ErrorBoundary, IconButton } from '../../shared/ui';
import { actionTestId, isActionShown, useChatHeaderActions } from '../../system/veyrasys-core/providers';

function Actions({ room }: { room: Room }) {
  const actions = useChatHeaderActions(room.roomId);
  return (
    <>
      {actions
        .filter((action) => isActionShown(action, room.roomId))
        .map((action) => (
          <IconButton
            key={action.id}
            className="vy-call-action"
            icon={action.icon}
            label={action.label}
            data-testid={actionTestId(action.id)}
            onClick={() => {
              try {
                action.onClick(room.roomId);
              } catch (error) {
                console.error(`[Providers] Chat-header action ${action.id} failed:`, error);
              }
            }}
          />
        ))}
    </>
  );
}

export function CallHeaderActions({ room }: { client: MatrixClient; room: Room }) {
  return (
    <ErrorBoundary area="chat-header-actions" fallback={null} resetKey={room.roomId}>
      <Actions room={room} />
    </ErrorBoundary>
  );
}
