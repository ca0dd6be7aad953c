// Parts of "locales/en.json", made by the texts plugin in vite.config.ts.
declare module 'virtual:veyra-texts/signed-out' {
  const texts: Readonly<Record<string, Readonly<Record<string, string>>>>;
  export default texts;
}
declare module 'virtual:veyra-texts/messenger' {
  const texts: Readonly<Record<string, Readonly<Record<string, string>>>>;
  export default texts;
}
