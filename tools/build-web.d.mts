export function inputHash(env?: Record<string, string | undefined>): string;
export function buildWeb(opts?: { env?: Record<string, string | undefined>; out?: string; quiet?: boolean }): Promise<string>;
