// What each inline panel shows. A panel whose screen has not been built yet
// says so under its title.
import type { ReactNode } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import { NewMessagePanel } from '../../features/direct-messages';
import type { InlinePanelProps } from '../../system/state/navigation';

export interface PanelBodyContext {
  client: MatrixClient;
  /** The panel's completion: closes it (and the stack under it). */
  close: () => void;
}

/** The body of a built panel, or null when it has none yet. */
export function renderPanelBody(type: string, props: InlinePanelProps, ctx: PanelBodyContext): ReactNode | null {
  switch (type) {
    case 'create-room':
      if (props.roomType === 'dm') {
        const onCreated = typeof props.onCreated === 'function' ? (props.onCreated as (roomId: string) => void) : undefined;
        return <NewMessagePanel client={ctx.client} onCreated={onCreated} onClose={ctx.close} />;
      }
      return null;
    default:
      return null;
  }
}
