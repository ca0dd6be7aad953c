// Registrations of the calls features (panels, screens, slots, overlays).
export {};
