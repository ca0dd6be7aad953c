// Registrations of the apps features (panels, screens, slots, overlays).
export {};
