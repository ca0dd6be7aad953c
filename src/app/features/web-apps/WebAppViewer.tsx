// The shown web app: a header (name, host, minimise, close) over its page in
// a sandboxed frame. Only the shown web app has a frame; minimising or
// switching discards it.
import { useMemo, useState } from 'react';
import { Minus, ShieldCheck, X } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Icon, IconButton, Spinner } from '../../shared/ui';
import { openWebApps, type OpenWebApp } from '../../system/veyrasys-core';
import { currentFrameEnv } from './actions';
import { webAppFrameSource, webAppHost } from './rules';

/** Scripts, same-origin access, forms and pop-ups: only ever for frames of another origin than the client. */
export const WEBAPP_SANDBOX = 'allow-scripts allow-same-origin allow-forms allow-popups';

function Frame({ app, src }: { app: OpenWebApp; src: string }) {
  const { t } = useTranslation();
  const [state, setState] = useState<'loading' | 'loaded' | 'failed'>('loading');
  if (state === 'failed') {
    return (
      <div className="vy-webapp__state" role="alert">
        <p className="vy-webapp__state-title">{t('webapps.failed_to_load')}</p>
        <p>{t('webapps.try_again_hint')}</p>
      </div>
    );
  }
  return (
    <>
      <iframe
        className="vy-webapp__frame"
        title={app.name || t('webapps.webapp')}
        src={src}
        sandbox={WEBAPP_SANDBOX}
        referrerPolicy="no-referrer"
        allow=""
        onLoad={() => setState('loaded')}
        onError={() => setState('failed')}
      />
      {state === 'loading' && (
        <div className="vy-webapp__loading" role="status">
          <Spinner />
          <span>{t('webapps.loading')}</span>
        </div>
      )}
    </>
  );
}

export function WebAppViewer({ app }: { app: OpenWebApp }) {
  const { t } = useTranslation();
  const frame = useMemo(() => webAppFrameSource(app, currentFrameEnv()), [app]);
  const host = webAppHost(app.url);
  const name = app.name || t('webapps.webapp');

  let body;
  if (frame.kind === 'missing' || frame.kind === 'refused') {
    body = (
      <div className="vy-webapp__state" role="alert">
        <p className="vy-webapp__state-title">{frame.kind === 'missing' ? t('webapps.url_not_available') : t('webapps.url_refused')}</p>
        <p>{t('webapps.try_again_hint')}</p>
      </div>
    );
  } else {
    body = <Frame key={`${app.id}\n${frame.src}`} app={app} src={frame.src} />;
  }

  return (
    <section className="vy-webapp" aria-label={name} data-testid="webapp-viewer" data-webapp-id={app.id}>
      <header className="vy-webapp__header">
        <div className="vy-webapp__title">
          <h2>{name}</h2>
          <span className="vy-webapp__host">{host ?? t('webapps.webapp_host_fallback')}</span>
        </div>
        {frame.kind === 'gateway' && (
          <span className="vy-webapp__protected" title={t('webapps.privacy_text_short')}>
            <Icon icon={ShieldCheck} size={14} />
            {t('webapps.privacy_protected')}
          </span>
        )}
        <IconButton icon={Minus} label={t('webapps.minimize')} onClick={() => openWebApps.getState().minimizeWebApp()} />
        <IconButton icon={X} label={t('webapps.close')} onClick={() => openWebApps.getState().closeWebApp(app.id)} />
      </header>
      <div className="vy-webapp__body">{body}</div>
    </section>
  );
}
