export function resolveEndpoints(env?: Record<string, string | undefined>): Record<string, string>;
export function clientConfigFor(endpoints: Record<string, string>, env?: Record<string, string | undefined>): {
  homeserver: { options: string[]; allowed: string[]; allowCustom: boolean };
  routing: { hash: boolean; basename: string };
};
