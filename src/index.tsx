import { createRoot } from 'react-dom/client';

function App() {
  return <h1 data-testid="app-title">Veyra</h1>;
}

createRoot(document.getElementById('root')!).render(<App />);
