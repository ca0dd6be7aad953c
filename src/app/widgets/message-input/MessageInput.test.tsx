/** @vitest-environment jsdom */
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { MessageInput, type MessageInputProps } from './MessageInput';

afterEach(cleanup);

function setup(props: Partial<MessageInputProps> = {}) {
  const onSend = vi.fn();
  const onPasteFiles = vi.fn();
  render(
    <MessageInput
      text="hello"
      onTextChange={() => undefined}
      onSend={onSend}
      isSending={false}
      blockReason={null}
      sendOnEnter
      isEncrypted={false}
      onEnableEncryption={async () => undefined}
      narrow={false}
      emotionOpen={false}
      onToggleEmotion={() => undefined}
      onPasteFiles={onPasteFiles}
      {...props}
    />,
  );
  return { onSend, onPasteFiles, field: screen.getByRole('textbox', { name: 'Type a message...' }) };
}

describe('composer keys', () => {
  it.each([
    ['Enter sends with send-on-Enter', true, { key: 'Enter' }, true],
    ['Shift+Enter breaks the line with send-on-Enter', true, { key: 'Enter', shiftKey: true }, false],
    ['Enter breaks the line without send-on-Enter', false, { key: 'Enter' }, false],
    ['Shift+Enter sends without send-on-Enter', false, { key: 'Enter', shiftKey: true }, true],
    ['Enter that confirms an input-method composition', true, { key: 'Enter', isComposing: true }, false],
    ['a key the input method consumed', true, { key: 'Enter', keyCode: 229 }, false],
  ])('%s', (_name, sendOnEnter, key, sends) => {
    const { onSend, field } = setup({ sendOnEnter });
    const notPrevented = fireEvent.keyDown(field, key);
    expect(onSend).toHaveBeenCalledTimes(sends ? 1 : 0);
    expect(notPrevented).toBe(!sends);
  });

  it('while sending is blocked, Enter only breaks the line and the reason shows above the field', () => {
    const { onSend, field } = setup({ blockReason: 'not-joined' });
    expect(fireEvent.keyDown(field, { key: 'Enter' })).toBe(true);
    expect(onSend).not.toHaveBeenCalled();
    expect(screen.getByTestId('send-blocked').textContent).toBe('Join this room before sending messages.');
    expect(screen.getByRole('button', { name: 'Send' })).toHaveProperty('disabled', true);
  });
});

describe('pasting', () => {
  const clipboard = (...items: Array<{ kind: string; type: string; file?: File }>) => ({
    clipboardData: { items: items.map((i) => ({ kind: i.kind, type: i.type, getAsFile: () => i.file ?? null })) },
  });

  it('hands pasted images over and keeps them out of the text', () => {
    const { onPasteFiles, field } = setup();
    const shot = new File(['png'], 'shot.png', { type: 'image/png' });
    const notPrevented = fireEvent.paste(field, clipboard({ kind: 'string', type: 'text/plain' }, { kind: 'file', type: 'image/png', file: shot }));
    expect(notPrevented).toBe(false);
    expect(onPasteFiles).toHaveBeenCalledWith([shot]);
  });

  it.each([
    ['text pastes normally', {}, clipboard({ kind: 'string', type: 'text/plain' })],
    ['a non-image file pastes normally', {}, clipboard({ kind: 'file', type: 'application/pdf', file: new File(['x'], 'a.pdf') })],
    ['images paste normally while sending is blocked', { blockReason: 'initial-sync' as const }, clipboard({ kind: 'file', type: 'image/png', file: new File(['x'], 'a.png') })],
  ])('%s', (_name, props, data) => {
    const { onPasteFiles, field } = setup(props);
    expect(fireEvent.paste(field, data)).toBe(true);
    expect(onPasteFiles).not.toHaveBeenCalled();
  });

  it('without an upload handler, images paste normally', () => {
    const { field } = setup({ onPasteFiles: undefined });
    expect(fireEvent.paste(field, clipboard({ kind: 'file', type: 'image/png', file: new File(['x'], 'a.png') }))).toBe(true);
  });
});

describe('encryption lock', () => {
  it('asks before turning on encryption, and only in unencrypted rooms', async () => {
    const onEnableEncryption = vi.fn(async () => undefined);
    setup({ onEnableEncryption });
    fireEvent.click(screen.getByRole('button', { name: 'Not encrypted' }));
    expect(screen.getByRole('alertdialog').textContent).toContain('Once enabled, encryption cannot be disabled.');
    fireEvent.click(screen.getByRole('button', { name: 'Enable encryption' }));
    await vi.waitFor(() => expect(onEnableEncryption).toHaveBeenCalledTimes(1));
    await vi.waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    cleanup();
    setup({ isEncrypted: true, onEnableEncryption });
    fireEvent.click(screen.getByRole('button', { name: 'Encrypted' }));
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });
});
