/** @vitest-environment jsdom */
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useRef, useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Badge, formatBadgeCount } from './Badge';
import { Button } from './Button';
import { Dialog } from './Dialog';
import { Menu, MenuItem, menuPosition } from './Menu';
import { parseStoredPanelWidth } from './panelWidth';
import { ResizablePanel } from './ResizablePanel';

afterEach(() => {
  cleanup();
  localStorage.clear();
});

describe('Dialog', () => {
  function Harness({ onClose }: { onClose: () => void }) {
    const [open, setOpen] = useState(false);
    return (
      <>
        <Button onClick={() => setOpen(true)}>Open</Button>
        <Dialog
          open={open}
          onClose={() => {
            onClose();
            setOpen(false);
          }}
          title="Log out?"
          description="You will need to sign in again."
          actions={<Button data-autofocus>Log out</Button>}
        />
      </>
    );
  }

  it('takes focus, closes on Escape and gives focus back', () => {
    const onClose = vi.fn();
    render(<Harness onClose={onClose} />);
    const opener = screen.getByRole('button', { name: 'Open' });
    opener.focus();
    fireEvent.click(opener);
    const dialog = screen.getByRole('dialog', { name: 'Log out?' });
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Log out' }));
    fireEvent.keyDown(dialog, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it('keeps Tab inside the dialog', () => {
    render(<Harness onClose={() => {}} />);
    fireEvent.click(screen.getByRole('button', { name: 'Open' }));
    const close = screen.getByRole('button', { name: 'Close' });
    const logout = screen.getByRole('button', { name: 'Log out' });
    logout.focus();
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Tab' });
    expect(document.activeElement).toBe(close);
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(logout);
  });
});

describe('Menu', () => {
  function Harness({ onPick }: { onPick: (v: string) => void }) {
    const anchor = useRef<HTMLButtonElement>(null);
    const [open, setOpen] = useState(true);
    return (
      <>
        <button ref={anchor}>More</button>
        <Menu open={open} onClose={() => setOpen(false)} anchorRef={anchor} label="Options">
          <MenuItem onSelect={() => onPick('a')}>Clear Cache and Reload</MenuItem>
          <MenuItem onSelect={() => onPick('b')} disabled>
            Disabled
          </MenuItem>
          <MenuItem onSelect={() => onPick('c')} tone="danger">
            Logout
          </MenuItem>
        </Menu>
      </>
    );
  }

  it('moves with the arrow keys past disabled items and closes on Escape', () => {
    const onPick = vi.fn();
    render(<Harness onPick={onPick} />);
    const menu = screen.getByRole('menu', { name: 'Options' });
    expect(document.activeElement?.textContent).toBe('Clear Cache and Reload');
    fireEvent.keyDown(menu, { key: 'ArrowDown' });
    expect(document.activeElement?.textContent).toBe('Logout');
    fireEvent.keyDown(menu, { key: 'ArrowDown' });
    expect(document.activeElement?.textContent).toBe('Clear Cache and Reload');
    fireEvent.click(screen.getByRole('menuitem', { name: 'Disabled' }));
    expect(onPick).not.toHaveBeenCalled();
    fireEvent.keyDown(menu, { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement?.textContent).toBe('More');
  });

  it('closes on a click outside', () => {
    render(<Harness onPick={() => {}} />);
    act(() => {
      document.body.dispatchEvent(new Event('pointerdown', { bubbles: true }));
    });
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it.each([
    ['below the anchor', 'bottom-start', { top: 100, bottom: 130, left: 20, right: 60 }, { top: 136, left: 20 }],
    ['flips above when there is no room below', 'bottom-start', { top: 700, bottom: 730, left: 20, right: 60 }, { top: 494, left: 20 }],
    ['end-aligned and kept on screen', 'bottom-end', { top: 10, bottom: 40, left: 0, right: 100 }, { top: 46, left: 8 }],
  ] as const)('places the menu %s', (_name, placement, anchor, expected) => {
    expect(menuPosition(anchor, { width: 200, height: 200 }, { width: 1000, height: 800 }, placement)).toEqual(expected);
  });
});

describe('ResizablePanel', () => {
  it.each([
    [null, 424],
    ['300', 300],
    ['280', 280],
    ['600', 600],
    ['900', 424],
    ['279', 424],
    ['abc', 424],
    ['350.5', 424],
    ['', 424],
  ])('stored %j gives %i px', (stored, width) => {
    expect(parseStoredPanelWidth(stored, 280, 600, 424)).toBe(width);
  });

  it('moves with the arrow keys and stores the width', () => {
    localStorage.setItem('veyra-panel-width-chat-list', '300');
    render(
      <ResizablePanel storageName="chat-list" defaultWidth={424} minWidth={280} maxWidth={600} handleLabel="Resize panel">
        list
      </ResizablePanel>,
    );
    const handle = screen.getByRole('slider', { name: 'Resize panel' });
    expect(handle.getAttribute('aria-valuenow')).toBe('300');
    fireEvent.keyDown(handle, { key: 'ArrowRight' });
    fireEvent.keyDown(handle, { key: 'ArrowRight', shiftKey: true });
    expect(handle.getAttribute('aria-valuenow')).toBe('340');
    fireEvent.keyDown(handle, { key: 'ArrowLeft', shiftKey: true });
    fireEvent.keyDown(handle, { key: 'ArrowLeft', shiftKey: true });
    fireEvent.keyDown(handle, { key: 'ArrowLeft', shiftKey: true });
    expect(handle.getAttribute('aria-valuenow')).toBe('280');
    expect(localStorage.getItem('veyra-panel-width-chat-list')).toBe('280');
  });
});

describe('Badge', () => {
  it.each([
    [0, null],
    [-1, null],
    [7, '7'],
    [99, '99'],
    [100, '99+'],
  ])('%i → %j', (count, text) => {
    expect(formatBadgeCount(count)).toBe(text);
  });

  it('renders nothing at zero', () => {
    const { container } = render(<Badge count={0} />);
    expect(container.innerHTML).toBe('');
  });
});
