// What each inline panel shows. Features register the bodies of their panels;
// a panel whose screen nobody registered says so under its title.
import type { ReactNode } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import { NewMessagePanel } from '../../features/direct-messages';
import type { InlinePanelProps, InlinePanelType } from '../../system/state/navigation';

export interface PanelBodyContext {
  client: MatrixClient;
  /** The panel's completion: closes it (and the stack under it). */
  close: () => void;
}

/** Draws a panel's body, or returns null when it has none for these arguments. */
export type PanelBodyRenderer = (props: InlinePanelProps, ctx: PanelBodyContext) => ReactNode | null;

const renderers = new Map<InlinePanelType, PanelBodyRenderer>();

/** Registers the body of a panel type (last registration wins). */
export function registerPanelBody(type: InlinePanelType, render: PanelBodyRenderer): void {
  renderers.set(type, render);
}

/** The body of a built panel, or null when it has none yet. */
export function renderPanelBody(type: string, props: InlinePanelProps, ctx: PanelBodyContext): ReactNode | null {
  if (type === 'create-room' && props.roomType === 'dm') {
    const onCreated = typeof props.onCreated === 'function' ? (props.onCreated as (roomId: string) => void) : undefined;
    return <NewMessagePanel client={ctx.client} onCreated={onCreated} onClose={ctx.close} />;
  }
  const render = renderers.get(type as InlinePanelType);
  return render ? render(props, ctx) : null;
}
