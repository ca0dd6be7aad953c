// Dice: rolls one to six six-sided dice.
import { useState } from 'react';

const roll = (n) => Array.from({ length: n }, () => 1 + Math.floor(Math.random() * 6));

export default function Dice({ veyrasys }) {
  const { Button } = veyrasys.ui.components;
  const [count, setCount] = useState(2);
  const [faces, setFaces] = useState(() => roll(2));
  return (
    <div style={{ padding: 24, display: 'flex', flexDirection: 'column', gap: 12, alignItems: 'flex-start' }}>
      <h1 style={{ margin: 0 }}>Dice</h1>
      <label>
        Dice{' '}
        <select value={count} onChange={(e) => setCount(Number(e.target.value))}>
          {[1, 2, 3, 4, 5, 6].map((n) => (
            <option key={n} value={n}>{n}</option>
          ))}
        </select>
      </label>
      <output aria-live="polite" style={{ fontSize: 32 }}>{faces.join('  ')} = {faces.reduce((a, b) => a + b, 0)}</output>
      <Button onClick={() => setFaces(roll(count))}>Roll</Button>
    </div>
  );
}
