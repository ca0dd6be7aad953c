// Unit Converter: lengths, weights and temperatures. The last conversion is
// kept in the app's key-value storage.
import { useEffect, useMemo, useState } from 'react';

const UNITS = {
  length: { m: 1, km: 1000, cm: 0.01, mi: 1609.344, ft: 0.3048, in: 0.0254 },
  weight: { kg: 1, g: 0.001, lb: 0.45359237, oz: 0.028349523125 },
  temperature: { C: null, F: null, K: null },
};

function convert(kind, value, from, to) {
  if (kind !== 'temperature') return (value * UNITS[kind][from]) / UNITS[kind][to];
  const celsius = from === 'C' ? value : from === 'F' ? ((value - 32) * 5) / 9 : value - 273.15;
  return to === 'C' ? celsius : to === 'F' ? (celsius * 9) / 5 + 32 : celsius + 273.15;
}

function loadLast(storage) {
  try {
    const saved = JSON.parse(storage.get('last') ?? 'null');
    if (saved && UNITS[saved.kind] && saved.from in UNITS[saved.kind] && saved.to in UNITS[saved.kind]) return saved;
  } catch {
    /* start fresh */
  }
  return { kind: 'length', from: 'km', to: 'mi', value: '10' };
}

export default function Converter({ veyrasys }) {
  const [state, setState] = useState(() => loadLast(veyrasys.storage));
  const units = Object.keys(UNITS[state.kind]);
  const number = Number(state.value);
  const result = useMemo(() => (Number.isFinite(number) && state.value !== '' ? convert(state.kind, number, state.from, state.to) : null), [state, number]);

  useEffect(() => {
    try {
      veyrasys.storage.set('last', JSON.stringify(state));
    } catch {
      /* storage full: the conversion still works */
    }
  }, [state, veyrasys]);

  const pickKind = (kind) => {
    const [from, to] = Object.keys(UNITS[kind]);
    setState({ kind, from, to, value: state.value });
  };
  const field = { font: 'inherit', padding: 8, borderRadius: 8 };
  return (
    <section style={{ padding: 24, maxWidth: 520, display: 'flex', flexDirection: 'column', gap: 12 }} aria-labelledby="conv-title">
      <h2 id="conv-title" style={{ margin: 0 }}>Unit Converter</h2>
      <label>
        Kind{' '}
        <select value={state.kind} onChange={(e) => pickKind(e.target.value)} style={field}>
          {Object.keys(UNITS).map((k) => <option key={k} value={k}>{k}</option>)}
        </select>
      </label>
      <div style={{ display: 'flex', gap: 8, alignItems: 'center', flexWrap: 'wrap' }}>
        <label>
          Value <input type="number" value={state.value} onChange={(e) => setState({ ...state, value: e.target.value })} style={field} />
        </label>
        <label>
          From <select value={state.from} onChange={(e) => setState({ ...state, from: e.target.value })} style={field}>{units.map((u) => <option key={u}>{u}</option>)}</select>
        </label>
        <label>
          To <select value={state.to} onChange={(e) => setState({ ...state, to: e.target.value })} style={field}>{units.map((u) => <option key={u}>{u}</option>)}</select>
        </label>
      </div>
      <output aria-live="polite" style={{ fontSize: 22, fontWeight: 600 }}>
        {result === null ? '—' : `${state.value} ${state.from} = ${Number(result.toPrecision(8))} ${state.to}`}
      </output>
    </section>
  );
}
