// The UI toolkit: every screen is built from these primitives and the
// design tokens of theme.css.
import './fonts.css';
import './theme.css';

export { UI_CONFIG_CLASSES, PORTAL_ROOT_ID } from './config';
export { cx } from './cx';
export { Box, Card, type BoxProps, type CardProps, type Space } from './Box';
export { Text, Heading, type TextProps, type HeadingProps, type TextSize, type TextTone, type TextWeight } from './Text';
export { Button, IconButton, type ButtonProps, type IconButtonProps, type ButtonVariant, type ButtonSize } from './Button';
export { Input, TextField, type InputProps, type TextFieldProps } from './Input';
export { Switch, Checkbox, type SwitchProps, type CheckboxProps } from './Switch';
export { SegmentedControl, type SegmentedControlProps, type SegmentedOption } from './SegmentedControl';
export { Portal, PortalContainerProvider } from './Portal';
export { Overlay, type OverlayProps } from './Overlay';
export { Dialog, type DialogProps } from './Dialog';
export { Menu, MenuItem, MenuDivider, menuPosition, type MenuProps, type MenuItemProps, type MenuPlacement } from './Menu';
export { SplashScreen, SplashDialog, type SplashScreenProps, type SplashDialogProps } from './Splash';
export { ResizablePanel, type ResizablePanelProps } from './ResizablePanel';
export { parseStoredPanelWidth, clampWidth, PANEL_WIDTH_KEY_PREFIX } from './panelWidth';
export { Spinner, type SpinnerProps } from './Spinner';
export { Icon, type IconProps, type IconComponent } from './Icon';
export { Badge, formatBadgeCount, type BadgeProps } from './Badge';
export { Avatar, presenceClass, avatarInitial, avatarHue, type AvatarProps, type Presence } from './Avatar';
export { Notice, type NoticeProps } from './Notice';
export { TextLink, LinkButton, type TextLinkProps, type LinkButtonProps } from './TextLink';
export { Logo, type LogoProps } from './Logo';
export { VisuallyHidden } from './VisuallyHidden';
export { useFocusTrap, focusableWithin } from './focus';
export { ErrorBoundary, setErrorBoundaryReporter, reportBoundaryError, type ErrorBoundaryProps, type BoundaryErrorReporter } from './ErrorBoundary';
