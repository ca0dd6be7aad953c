// Registrations of the media features (panels, screens, slots, overlays).
export {};
