// Notes: private notes kept in the app's secure store (encrypted by the
// client with its device key), one list under the key "notes".
import { useEffect, useState } from 'react';

const KEY = 'notes';

export default function Notes({ veyrasys }) {
  const { t } = veyrasys.i18n;
  const { Button } = veyrasys.ui.components;
  const store = veyrasys.crypto?.secureStore;
  const [notes, setNotes] = useState(null);
  const [draft, setDraft] = useState('');
  const [error, setError] = useState(null);

  useEffect(() => {
    if (!store) return;
    store
      .get(KEY)
      .then((text) => setNotes(text ? JSON.parse(text) : []))
      .catch((e) => setError(e.message));
  }, [store]);

  async function save(next) {
    setNotes(next);
    try {
      await store.set(KEY, JSON.stringify(next));
    } catch (e) {
      setError(e.message);
    }
  }

  function add(event) {
    event.preventDefault();
    const text = draft.trim();
    if (!text) return;
    setDraft('');
    void save([{ id: Date.now().toString(36), text, at: new Date().toISOString() }, ...(notes ?? [])]);
  }

  if (error) return <p role="alert" style={{ padding: 24 }}>{t('error', { message: error })}</p>;
  if (notes === null) return <p style={{ padding: 24 }}>…</p>;
  return (
    <section style={{ padding: 24, maxWidth: 640 }} aria-labelledby="notes-title">
      <h2 id="notes-title" style={{ margin: 0 }}>{t('title')}</h2>
      <p style={{ opacity: 0.7, marginTop: 4 }}>{t('subtitle')} · {t('count', { count: notes.length })}</p>
      <form onSubmit={add} style={{ display: 'flex', flexDirection: 'column', gap: 8, margin: '16px 0' }}>
        <label htmlFor="notes-draft">{t('new.label')}</label>
        <textarea id="notes-draft" rows={3} value={draft} onChange={(e) => setDraft(e.target.value)} style={{ font: 'inherit', padding: 8, borderRadius: 8 }} />
        <div>
          <Button type="submit">{t('new.add')}</Button>
        </div>
      </form>
      {notes.length === 0 ? (
        <p>{t('empty')}</p>
      ) : (
        <ul aria-label={t('title')} style={{ listStyle: 'none', padding: 0, display: 'flex', flexDirection: 'column', gap: 8 }}>
          {notes.map((note) => (
            <li key={note.id} style={{ display: 'flex', gap: 12, alignItems: 'flex-start', padding: 12, borderRadius: 10, background: 'var(--vy-color-surface-2, rgba(127,127,127,.12))' }}>
              <span style={{ flex: 1, whiteSpace: 'pre-wrap' }}>{note.text}</span>
              <Button variant="ghost" size="sm" aria-label={`${t('delete')}: ${note.text.slice(0, 40)}`} onClick={() => void save(notes.filter((n) => n.id !== note.id))}>
                {t('delete')}
              </Button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
