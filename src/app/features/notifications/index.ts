// Background notifications and alert sounds for new messages and invitations.
export { BackgroundNotifications, notificationIcon, type BackgroundNotificationsProps } from './BackgroundNotifications';
export { roomsNotificationPreferences, notificationMode, type NotificationMode, type RoomsNotificationPreferences } from './rules';
