// Store: the apps installed on this account (they follow it to every device),
// and the way to the App Store of the Apps section.
import { useEffect, useState } from 'react';

export default function StoreApp({ veyrasys }) {
  const [apps, setApps] = useState(null);
  useEffect(() => {
    veyrasys.matrix?.accountData
      .get('io.veyra.sys.installed_apps')
      .then((data) => setApps(Object.values(data?.apps ?? {})))
      .catch(() => setApps([]));
  }, [veyrasys]);
  return (
    <section style={{ padding: 24, maxWidth: 640 }}>
      <h2 style={{ marginTop: 0 }}>Your apps</h2>
      {apps === null ? <p>…</p> : (
        <ul style={{ paddingLeft: 18 }}>
          {apps.map((app) => <li key={app.id}>{app.name} <span style={{ opacity: 0.7 }}>v{app.version}</span></li>)}
        </ul>
      )}
      <p style={{ opacity: 0.8 }}>Find more apps under “Store” in the Apps section.</p>
    </section>
  );
}
