// Registrations of the settings features (panels, screens, slots, overlays).
export {};
