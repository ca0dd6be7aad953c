// AI: a chat with an OpenAI-compatible provider the user configures. The
// provider's address and key stay in the app's secure store; requests go
// through the gateway's proxy.
import { useEffect, useState } from 'react';

export default function Assistant({ veyrasys }) {
  const secure = veyrasys.crypto?.secureStore;
  const [config, setConfig] = useState(null);
  const [form, setForm] = useState({ endpoint: '', model: '', key: '' });
  const [prompt, setPrompt] = useState('');
  const [log, setLog] = useState([]);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    secure?.get('provider').then((text) => setConfig(text ? JSON.parse(text) : false)).catch(() => setConfig(false));
  }, [secure]);

  async function saveConfig(event) {
    event.preventDefault();
    await secure.set('provider', JSON.stringify(form));
    setConfig(form);
  }

  async function ask(event) {
    event.preventDefault();
    if (!prompt.trim()) return;
    const question = prompt.trim();
    setPrompt('');
    setBusy(true);
    setLog((l) => [...l, { role: 'user', text: question }]);
    try {
      const reply = await veyrasys.fetch(`${config.endpoint.replace(/\/+$/, '')}/chat/completions`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${config.key}` },
        body: JSON.stringify({ model: config.model, messages: [{ role: 'user', content: question }] }),
      });
      const data = await reply.json().catch(() => null);
      const text = data?.choices?.[0]?.message?.content ?? `The provider answered ${reply.status}.`;
      setLog((l) => [...l, { role: 'assistant', text }]);
    } catch (e) {
      setLog((l) => [...l, { role: 'assistant', text: `Request failed: ${e.message}` }]);
    } finally {
      setBusy(false);
    }
  }

  const field = { font: 'inherit', padding: 8, borderRadius: 8 };
  if (config === null) return <p style={{ padding: 24 }}>…</p>;
  if (!config) {
    return (
      <form onSubmit={saveConfig} style={{ padding: 24, display: 'flex', flexDirection: 'column', gap: 10, maxWidth: 480 }}>
        <h2 style={{ margin: 0 }}>Connect a provider</h2>
        <label>Address <input style={field} required value={form.endpoint} onChange={(e) => setForm({ ...form, endpoint: e.target.value })} placeholder="https://llm.example/v1" /></label>
        <label>Model <input style={field} required value={form.model} onChange={(e) => setForm({ ...form, model: e.target.value })} /></label>
        <label>Key <input style={field} type="password" value={form.key} onChange={(e) => setForm({ ...form, key: e.target.value })} /></label>
        <button type="submit" style={field}>Save</button>
      </form>
    );
  }
  return (
    <section style={{ padding: 24, display: 'flex', flexDirection: 'column', gap: 12, maxWidth: 720 }}>
      <h2 style={{ margin: 0 }}>AI</h2>
      <ol aria-label="Conversation" style={{ listStyle: 'none', padding: 0, display: 'flex', flexDirection: 'column', gap: 8 }}>
        {log.map((m, i) => <li key={i} style={{ alignSelf: m.role === 'user' ? 'flex-end' : 'flex-start', padding: 10, borderRadius: 10, background: 'rgba(127,127,127,.15)', whiteSpace: 'pre-wrap' }}>{m.text}</li>)}
      </ol>
      <form onSubmit={ask} style={{ display: 'flex', gap: 8 }}>
        <input aria-label="Message" style={{ ...field, flex: 1 }} value={prompt} onChange={(e) => setPrompt(e.target.value)} disabled={busy} />
        <button type="submit" style={field} disabled={busy}>Send</button>
      </form>
      <button type="button" style={{ ...field, alignSelf: 'flex-start' }} onClick={() => secure.remove('provider').then(() => setConfig(false))}>Change provider</button>
    </section>
  );
}
