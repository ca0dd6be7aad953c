// Registrations of the rooms features (panels, screens, slots, overlays).
export {};
