// Room Notes: a private note per chat, kept in the app's key-value storage
// under "note:<room id>". The chat header gets a compact panel to edit the
// note of the open chat; the rail item shows every note.
import { useEffect, useState } from 'react';

const PREFIX = 'note:';

export default function RoomNotes({ veyrasys }) {
  useEffect(() => {
    veyrasys.client.registerExtension('chat_header_inline', {
      id: 'room-notes',
      title: 'Room notes',
      icon: 'NotebookPen',
      position: 'before_info',
      displayMode: 'compact',
    });
  }, [veyrasys]);
  return <AllNotes veyrasys={veyrasys} />;
}

export function InlinePanelContent({ roomId, roomName, onClose, veyrasys }) {
  const key = PREFIX + roomId;
  const [text, setText] = useState(() => veyrasys.storage.get(key) ?? '');
  const [saved, setSaved] = useState(false);
  const { Button } = veyrasys.ui.components;
  function save(event) {
    event.preventDefault();
    if (text.trim()) veyrasys.storage.set(key, text);
    else veyrasys.storage.remove(key);
    setSaved(true);
  }
  return (
    <form onSubmit={save} style={{ display: 'flex', flexDirection: 'column', gap: 8, padding: 12 }}>
      <label htmlFor={`room-note-${roomId}`} style={{ fontWeight: 600 }}>
        Note{roomName ? ` for ${roomName}` : ''}
      </label>
      <textarea id={`room-note-${roomId}`} rows={3} value={text} onChange={(e) => { setText(e.target.value); setSaved(false); }} />
      <div style={{ display: 'flex', gap: 8, alignItems: 'center' }}>
        <Button type="submit" size="sm">Save</Button>
        <Button type="button" size="sm" variant="secondary" onClick={onClose}>Close</Button>
        {saved && <span role="status">Saved</span>}
      </div>
    </form>
  );
}

function AllNotes({ veyrasys }) {
  const notes = veyrasys.storage
    .keys()
    .filter((k) => k.startsWith(PREFIX))
    .map((k) => ({ roomId: k.slice(PREFIX.length), text: veyrasys.storage.get(k) ?? '' }));
  return (
    <div style={{ padding: 24 }}>
      <h1 style={{ marginTop: 0 }}>Room Notes</h1>
      {notes.length === 0 ? (
        <p>No notes yet. Open a chat and use the notes button in its header.</p>
      ) : (
        <ul>
          {notes.map((n) => (
            <li key={n.roomId}>
              <code>{n.roomId}</code>: {n.text}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

export function FullScreenContent({ veyrasys }) {
  return <AllNotes veyrasys={veyrasys} />;
}
