import type { ReactNode } from 'react';
import { Search, X } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Icon, IconButton, Input } from '../../shared/ui';

export function SidebarHeader({ title, subtitle, actions }: { title: ReactNode; subtitle?: ReactNode; actions?: ReactNode }) {
  return (
    <header className="vy-sidebar__header">
      <div className="vy-sidebar__heading">
        <h1 className="vy-sidebar__title">{title}</h1>
        {subtitle && <p className="vy-sidebar__subtitle">{subtitle}</p>}
      </div>
      {actions}
    </header>
  );
}

/** A list's search field ("Search"), with a clear button while it holds text. */
export function SearchBox({ value, onChange, label }: { value: string; onChange: (value: string) => void; label: string }) {
  const { t } = useTranslation();
  return (
    <div className="vy-sidebar__search">
      <Input
        type="search"
        size="md"
        value={value}
        placeholder={t('chats.search')}
        aria-label={label}
        onChange={(e) => onChange(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Escape' && value !== '') {
            e.preventDefault();
            onChange('');
          }
        }}
        leading={<Icon icon={Search} size={16} />}
        trailing={value !== '' ? <IconButton icon={X} label={t('chats.clear_search')} size="sm" onClick={() => onChange('')} /> : undefined}
      />
    </div>
  );
}
