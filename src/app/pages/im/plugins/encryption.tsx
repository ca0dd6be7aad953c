// Registrations of the encryption features (panels, screens, slots, overlays).
export {};
