import { useEffect, useRef, type ReactNode } from 'react';
import { ArrowLeft } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { IconButton } from '../../shared/ui';
import './settings.css';

/** A settings or profile page: a header with the back arrow and the title, then the page. */
export function SettingsPageFrame({ title, onBack, children, testId }: { title: string; onBack: () => void; children: ReactNode; testId?: string }) {
  const { t } = useTranslation();
  const heading = useRef<HTMLHeadingElement>(null);
  // Moving to a page moves the keyboard focus to its title.
  useEffect(() => heading.current?.focus(), [title]);
  return (
    <section className="vy-settings-page" aria-labelledby="vy-settings-page-title" data-testid={testId}>
      <header className="vy-settings-page__header">
        <IconButton icon={ArrowLeft} label={t('settings.back')} onClick={onBack} />
        <h1 id="vy-settings-page-title" className="vy-settings-page__title" ref={heading} tabIndex={-1}>
          {title}
        </h1>
      </header>
      <div className="vy-settings-page__body">{children}</div>
    </section>
  );
}

/** The main area with no page chosen. */
export function ChooseSection({ icon, title }: { icon: ReactNode; title: string }) {
  const { t } = useTranslation();
  return (
    <div className="vy-main-empty">
      <span className="vy-main-empty__icon">{icon}</span>
      <h2 className="vy-main-empty__title">{title}</h2>
      <p className="vy-main-empty__hint">{t('profile.choose_section')}</p>
    </div>
  );
}
