// The apps tab of the store: category chips, then search results, one
// category's apps, or the home (recommended apps and a section per category).
import { memo, useMemo } from 'react';
import { Check } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Icon, LinkButton, cx } from '../../shared/ui';
import type { AppCategory, InstalledApp, VeyraSysApp } from '../../system/veyrasys-core';
import { AppIcon } from './AppIcon';
import { categoryIcon } from './categoryIcons';
import { filterCatalogue, storeHome } from './rules';

const isIn = (installed: Readonly<Record<string, InstalledApp>>, id: string) => Object.prototype.hasOwnProperty.call(installed, id);

export interface AppGridProps {
  apps: readonly VeyraSysApp[];
  installed: Readonly<Record<string, InstalledApp>>;
  label: string;
  onOpen(app: VeyraSysApp): void;
}

/** App cards: icon, name, author and a check mark when installed; a click opens the app page. */
export const AppGrid = memo(function AppGrid({ apps, installed, label, onOpen }: AppGridProps) {
  const { t } = useTranslation();
  return (
    <ul className="vy-store__grid" aria-label={label}>
      {apps.map((app) => (
        <li key={app.id} data-app-id={app.id}>
          <button type="button" className="vy-store-card" onClick={() => onOpen(app)}>
            <AppIcon src={app.icon} size={44} />
            <span className="vy-store-card__text">
              <span className="vy-store-card__name">
                {app.name}
                {isIn(installed, app.id) && <Icon icon={Check} size={14} className="vy-store__installed" label={t('apps.installed')} />}
              </span>
              <span className="vy-store-card__author">{app.author}</span>
            </span>
          </button>
        </li>
      ))}
    </ul>
  );
});

export interface CategoryChipsProps {
  categories: readonly AppCategory[];
  selected: string | null;
  onSelect(id: string | null): void;
}

export function CategoryChips({ categories, selected, onSelect }: CategoryChipsProps) {
  const { t } = useTranslation();
  return (
    <div className="vy-store__chips" role="group" aria-label={t('apps.categories')}>
      {categories.map((category) => (
        <button
          key={category.id}
          type="button"
          className={cx('vy-store-chip', selected === category.id && 'vy-store-chip--selected')}
          aria-pressed={selected === category.id}
          onClick={() => onSelect(selected === category.id ? null : category.id)}
        >
          <Icon icon={categoryIcon(category.id)} size={14} />
          {category.name}
        </button>
      ))}
    </div>
  );
}

export interface StoreAppsTabProps {
  catalogue: readonly VeyraSysApp[];
  recommended: readonly VeyraSysApp[];
  categories: readonly AppCategory[];
  installed: Readonly<Record<string, InstalledApp>>;
  search: string;
  category: string | null;
  onSelectCategory(id: string | null): void;
  onOpen(app: VeyraSysApp): void;
}

export function StoreAppsTab({ catalogue, recommended, categories, installed, search, category, onSelectCategory, onOpen }: StoreAppsTabProps) {
  const { t } = useTranslation();
  const query = search.trim();
  const home = useMemo(() => (query || category ? null : storeHome(catalogue, recommended, categories)), [query, category, catalogue, recommended, categories]);
  const filtered = useMemo(() => (query || category ? filterCatalogue(catalogue, query, category) : []), [query, category, catalogue]);
  const chips = <CategoryChips categories={categories} selected={category} onSelect={onSelectCategory} />;
  const nothing = <p className="vy-store__state">{t('apps.no_apps_found')}</p>;

  if (query) {
    return (
      <>
        {chips}
        <p className="vy-store__results" role="status">
          {t('search.results_for', { count: filtered.length, query })}
        </p>
        {filtered.length > 0 ? <AppGrid apps={filtered} installed={installed} label={t('apps.search_results')} onOpen={onOpen} /> : nothing}
      </>
    );
  }
  if (category) {
    const name = categories.find((c) => c.id === category)?.name ?? category;
    return (
      <>
        {chips}
        <section className="vy-store__section" aria-labelledby="vy-store-category">
          <div className="vy-store__section-head">
            <h3 id="vy-store-category">
              <Icon icon={categoryIcon(category)} size={18} />
              {name}
            </h3>
            <LinkButton onClick={() => onSelectCategory(null)}>{t('apps.show_all')}</LinkButton>
          </div>
          {filtered.length > 0 ? <AppGrid apps={filtered} installed={installed} label={name} onOpen={onOpen} /> : nothing}
        </section>
      </>
    );
  }
  return (
    <>
      {chips}
      <section className="vy-store__section" aria-labelledby="vy-store-recommended">
        <div className="vy-store__section-head">
          <h3 id="vy-store-recommended">{t('apps.recommended')}</h3>
        </div>
        <AppGrid apps={home!.recommended} installed={installed} label={t('apps.recommended')} onOpen={onOpen} />
      </section>
      {home!.sections.map((section) => (
        <section key={section.category.id} className="vy-store__section" aria-labelledby={`vy-store-cat-${section.category.id}`}>
          <div className="vy-store__section-head">
            <h3 id={`vy-store-cat-${section.category.id}`}>
              <Icon icon={categoryIcon(section.category.id)} size={18} />
              {section.category.name}
            </h3>
            {section.seeAll && (
              <LinkButton onClick={() => onSelectCategory(section.category.id)} aria-label={t('apps.see_all_in', { category: section.category.name })}>
                {t('apps.see_all')}
              </LinkButton>
            )}
          </div>
          <AppGrid apps={section.apps} installed={installed} label={section.category.name} onOpen={onOpen} />
        </section>
      ))}
    </>
  );
}
