// The client's UI kit as apps receive it (`veyrasys.ui`): the toolkit's own
// components plus a few layout pieces, every one accepting `className` so an
// app can override the defaults, the whole icon set, and `cn`.
import { forwardRef, useId, useState, type ButtonHTMLAttributes, type HTMLAttributes, type InputHTMLAttributes, type LabelHTMLAttributes, type ReactNode } from 'react';
import { ChevronDown, icons } from 'lucide-react';
import { Button, Dialog, Icon, Switch, type ButtonProps, type IconComponent } from '../../shared/ui';
import { cn } from './cn';
import './uiKit.css';

type DivProps = HTMLAttributes<HTMLDivElement>;

const box = (base: string, displayName: string) => {
  const Component = forwardRef<HTMLDivElement, DivProps>(function KitBox({ className, ...rest }, ref) {
    return <div ref={ref} className={cn(base, className)} {...rest} />;
  });
  Component.displayName = displayName;
  return Component;
};

export interface DSIconButtonProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, 'children'> {
  icon: IconComponent | string;
  label: string;
  variant?: 'muted' | 'primary' | 'danger' | 'ghost';
  size?: '300' | '400' | '500';
  radius?: 'full' | 'md';
}

function iconOf(icon: IconComponent | string): IconComponent {
  if (typeof icon !== 'string') return icon;
  return (icons as Record<string, IconComponent>)[icon] ?? icons.Box;
}

const DSIconButton = forwardRef<HTMLButtonElement, DSIconButtonProps>(function DSIconButton(
  { icon, label, variant = 'muted', size = '400', radius = 'full', className, type = 'button', ...rest },
  ref,
) {
  return (
    <button
      ref={ref}
      type={type}
      aria-label={label}
      title={label}
      className={cn('vy-kit-icon-button', `vy-kit-icon-button--${variant}`, `vy-kit-icon-button--${size}`, `vy-kit-icon-button--radius-${radius}`, className)}
      {...rest}
    >
      <Icon icon={iconOf(icon)} size={size === '300' ? 16 : size === '500' ? 22 : 18} />
    </button>
  );
});

const KitButton = forwardRef<HTMLButtonElement, ButtonProps>(function KitButton({ className, ...rest }, ref) {
  return <Button ref={ref} className={cn(className)} {...rest} />;
});

const InlineCard = box('vy-kit-card', 'InlineCard');
const InlineCardHeader = box('vy-kit-card__header', 'InlineCardHeader');
const InlineCardBody = box('vy-kit-card__body', 'InlineCardBody');
const InlineCardFooter = box('vy-kit-card__footer', 'InlineCardFooter');

const InlineCardInput = forwardRef<HTMLInputElement, InputHTMLAttributes<HTMLInputElement>>(function InlineCardInput({ className, ...rest }, ref) {
  return <input ref={ref} className={cn('vy-kit-input', className)} {...rest} />;
});

function InlineCardLabel({ className, ...rest }: LabelHTMLAttributes<HTMLLabelElement>) {
  return <label className={cn('vy-kit-label', className)} {...rest} />;
}

function SettingsRow({ label, description, children, className }: { label: ReactNode; description?: ReactNode; children?: ReactNode; className?: string }) {
  return (
    <div className={cn('vy-kit-settings-row', className)}>
      <div className="vy-kit-settings-row__text">
        <div className="vy-kit-settings-row__label">{label}</div>
        {description && <div className="vy-kit-settings-row__description">{description}</div>}
      </div>
      {children && <div className="vy-kit-settings-row__control">{children}</div>}
    </div>
  );
}

function SettingsGroup({ title, children, className }: { title?: ReactNode; children?: ReactNode; className?: string }) {
  return (
    <section className={cn('vy-kit-settings-group', className)}>
      {title && <h3 className="vy-kit-settings-group__title">{title}</h3>}
      {children}
    </section>
  );
}

function SettingsToggle({ label, description, checked, onChange, disabled, className }: { label: ReactNode; description?: ReactNode; checked: boolean; onChange: (checked: boolean) => void; disabled?: boolean; className?: string }) {
  return <Switch label={label} description={description} checked={checked} disabled={disabled} onChange={onChange} className={cn('vy-kit-settings-toggle', className)} />;
}

function SettingsDivider({ className }: { className?: string }) {
  return <hr className={cn('vy-kit-divider', className)} />;
}

const PanelContent = box('vy-kit-panel-content', 'PanelContent');

function PanelSection({ title, children, className }: { title?: ReactNode; children?: ReactNode; className?: string }) {
  return (
    <section className={cn('vy-kit-panel-section', className)}>
      {title && <h3 className="vy-kit-panel-section__title">{title}</h3>}
      {children}
    </section>
  );
}

function Stack({ gap = 3, direction = 'column', className, style, ...rest }: DivProps & { gap?: number; direction?: 'row' | 'column' }) {
  return <div className={cn('vy-kit-stack', className)} style={{ flexDirection: direction, gap: `calc(var(--vy-space-1) * ${gap})`, ...style }} {...rest} />;
}

function Grid({ columns = 2, gap = 3, className, style, ...rest }: DivProps & { columns?: number; gap?: number }) {
  return <div className={cn('vy-kit-grid', className)} style={{ gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))`, gap: `calc(var(--vy-space-1) * ${gap})`, ...style }} {...rest} />;
}

const Center = box('vy-kit-center', 'Center');

function AppCard({ title, description, icon, onClick, className, children }: { title: ReactNode; description?: ReactNode; icon?: ReactNode; onClick?: () => void; className?: string; children?: ReactNode }) {
  const content = (
    <>
      {icon && <span className="vy-kit-app-card__icon">{icon}</span>}
      <span className="vy-kit-app-card__text">
        <span className="vy-kit-app-card__title">{title}</span>
        {description && <span className="vy-kit-app-card__description">{description}</span>}
      </span>
      {children}
    </>
  );
  return onClick ? (
    <button type="button" className={cn('vy-kit-app-card', 'vy-kit-app-card--button', className)} onClick={onClick}>
      {content}
    </button>
  ) : (
    <div className={cn('vy-kit-app-card', className)}>{content}</div>
  );
}

function ListItem({ title, subtitle, leading, trailing, onClick, selected, className }: { title: ReactNode; subtitle?: ReactNode; leading?: ReactNode; trailing?: ReactNode; onClick?: () => void; selected?: boolean; className?: string }) {
  const Tag = onClick ? 'button' : 'div';
  return (
    <Tag type={onClick ? 'button' : undefined} className={cn('vy-kit-list-item', selected && 'vy-kit-list-item--selected', className)} onClick={onClick} aria-pressed={onClick ? selected : undefined}>
      {leading && <span className="vy-kit-list-item__leading">{leading}</span>}
      <span className="vy-kit-list-item__text">
        <span className="vy-kit-list-item__title">{title}</span>
        {subtitle && <span className="vy-kit-list-item__subtitle">{subtitle}</span>}
      </span>
      {trailing && <span className="vy-kit-list-item__trailing">{trailing}</span>}
    </Tag>
  );
}

interface TabItem {
  id: string;
  label: ReactNode;
}

function TabMenu({ tabs, value, onChange, label, className }: { tabs: TabItem[]; value: string; onChange: (id: string) => void; label?: string; className?: string }) {
  return (
    <div role="tablist" aria-label={label} className={cn('vy-kit-tabs', className)}>
      {tabs.map((tab) => (
        <button key={tab.id} type="button" role="tab" aria-selected={tab.id === value} className={cn('vy-kit-tabs__tab', tab.id === value && 'vy-kit-tabs__tab--active')} onClick={() => onChange(tab.id)}>
          {tab.label}
        </button>
      ))}
    </div>
  );
}

function FilterChips({ chips, value, onChange, label, className }: { chips: TabItem[]; value: string | null; onChange: (id: string | null) => void; label?: string; className?: string }) {
  return (
    <div role="group" aria-label={label} className={cn('vy-kit-chips', className)}>
      {chips.map((chip) => (
        <button key={chip.id} type="button" aria-pressed={chip.id === value} className={cn('vy-kit-chip', chip.id === value && 'vy-kit-chip--active')} onClick={() => onChange(chip.id === value ? null : chip.id)}>
          {chip.label}
        </button>
      ))}
    </div>
  );
}

function Modal({ open, onClose, title, children, actions }: { open: boolean; onClose?: () => void; title: ReactNode; children?: ReactNode; actions?: ReactNode }) {
  return (
    <Dialog open={open} onClose={onClose} title={title} actions={actions} size="md">
      {children}
    </Dialog>
  );
}

function AccordionItem({ title, children, defaultOpen = false, className }: { title: ReactNode; children?: ReactNode; defaultOpen?: boolean; className?: string }) {
  const [open, setOpen] = useState(defaultOpen);
  const id = useId();
  return (
    <div className={cn('vy-kit-accordion__item', className)}>
      <button type="button" className="vy-kit-accordion__trigger" aria-expanded={open} aria-controls={id} onClick={() => setOpen(!open)}>
        <span>{title}</span>
        <Icon icon={ChevronDown} size={16} className={cn('vy-kit-accordion__chevron', open && 'vy-kit-accordion__chevron--open')} />
      </button>
      {open && (
        <div id={id} className="vy-kit-accordion__content">
          {children}
        </div>
      )}
    </div>
  );
}

const AccordionGroup = box('vy-kit-accordion', 'AccordionGroup');

export const APP_UI_COMPONENTS = Object.freeze({
  Button: KitButton,
  DSButton: KitButton,
  DSIconButton,
  InlineCard,
  InlineCardHeader,
  InlineCardBody,
  InlineCardFooter,
  InlineCardInput,
  InlineCardLabel,
  InlinePanel: InlineCard,
  InlinePanelHeader: InlineCardHeader,
  InlinePanelBody: InlineCardBody,
  InlinePanelFooter: InlineCardFooter,
  InlinePanelInput: InlineCardInput,
  InlinePanelLabel: InlineCardLabel,
  SettingsRow,
  SettingsGroup,
  SettingsToggle,
  SettingsDivider,
  PanelContent,
  PanelSection,
  Stack,
  Grid,
  Center,
  AppCard,
  ListItem,
  TabMenu,
  FilterChips,
  Modal,
  AccordionItem,
  AccordionGroup,
});

export const APP_UI_KIT = Object.freeze({ components: APP_UI_COMPONENTS, icons, cn });
export type AppUiKit = typeof APP_UI_KIT;
