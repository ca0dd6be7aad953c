// The three modules through which a bundle reaches the client's own React:
// the core library, the DOM renderer (with the legacy entry points of older
// renderer versions adapted to roots) and the JSX factory. Built once per page
// as in-memory script modules; a bundle's imports of "react", "react-dom" and
// "react/jsx-runtime" are rewritten to them.
import { readUiGlobals, type UiGlobals } from '../../../shared/platform/uiGlobals';
import { createLogger } from '../../observability/logger';

const log = createLogger('VeyraSys Modules');

/** Where the in-memory modules find the objects they re-export. */
export const HOST_MODULES_GLOBAL = '__VEYRA_HOST_MODULES__';

export const CORE_EXPORTS = [
  'useState', 'useEffect', 'useRef', 'useCallback', 'useMemo', 'useContext', 'useReducer', 'useLayoutEffect',
  'useImperativeHandle', 'useDebugValue', 'useDeferredValue', 'useTransition', 'useId', 'useSyncExternalStore',
  'useInsertionEffect', 'use', 'useOptimistic', 'useActionState',
  'createElement', 'createContext', 'createRef', 'forwardRef', 'lazy', 'memo', 'startTransition', 'Children',
  'Component', 'PureComponent', 'Fragment', 'Profiler', 'StrictMode', 'Suspense', 'cloneElement', 'isValidElement', 'version',
] as const;

export const RENDERER_EXPORTS = ['createRoot', 'hydrateRoot', 'createPortal', 'flushSync', 'render', 'hydrate', 'unmountComponentAtNode'] as const;
export const JSX_EXPORTS = ['jsx', 'jsxs', 'jsxDEV', 'Fragment'] as const;

/** The module names a bundle imports, in the order the rewrite handles them. */
export const HOST_MODULE_NAMES = [
  ['react/jsx-runtime', 'jsx'],
  ['react', 'core'],
  ['react-dom', 'renderer'],
] as const;
export type HostModuleKind = (typeof HOST_MODULE_NAMES)[number][1];

interface RootLike {
  render(node: unknown): void;
  unmount(): void;
}

type Renderer = UiGlobals['renderer'];

/** The renderer with `render`, `hydrate` and `unmountComponentAtNode` added on top of roots. */
export function withLegacyEntryPoints(renderer: Partial<Renderer>, defer: (fn: () => void) => void = (fn) => setTimeout(fn, 0)) {
  if (typeof renderer.createRoot !== 'function' || typeof renderer.hydrateRoot !== 'function') {
    throw new Error('The host renderer has no root creation');
  }
  const createRoot = renderer.createRoot as unknown as (container: Element) => RootLike;
  const hydrateRoot = renderer.hydrateRoot as unknown as (container: Element, node: unknown) => RootLike;
  const roots = new WeakMap<Element, RootLike>();
  const later = (callback: unknown) => {
    if (typeof callback === 'function') defer(() => (callback as () => void)());
  };
  return {
    ...renderer,
    render(node: unknown, container: Element, callback?: () => void) {
      let root = roots.get(container);
      if (!root) {
        root = createRoot(container);
        roots.set(container, root);
      }
      root.render(node);
      later(callback);
      return root;
    },
    hydrate(node: unknown, container: Element, callback?: () => void) {
      let root = roots.get(container);
      if (!root) {
        root = hydrateRoot(container, node);
        roots.set(container, root);
      } else {
        root.render(node);
      }
      later(callback);
      return root;
    },
    unmountComponentAtNode(container: Element) {
      const root = roots.get(container);
      if (!root) return false;
      root.unmount();
      roots.delete(container);
      return true;
    },
  };
}

/** The JSX factory, or one made from `createElement` when the host published none. */
export function markupFactory(globals: Partial<UiGlobals>) {
  const library = globals.library;
  if (!library) throw new Error('The host published no UI library');
  if (globals.elementRuntime) return globals.elementRuntime;
  log.warn('No JSX runtime published; falling back to createElement');
  const create = (type: unknown, props: Record<string, unknown> | null, key?: unknown) =>
    library.createElement(type as never, (key === undefined ? props : { ...props, key }) as never);
  return { jsx: create, jsxs: create, jsxDEV: create, Fragment: library.Fragment };
}

const isIdentifier = (name: string) => /^[A-Za-z_$][\w$]*$/.test(name);

/** Source of a module that re-exports `names` of the object at `globalThis[HOST_MODULES_GLOBAL][kind]`. */
export function reexportSource(kind: HostModuleKind, names: readonly string[]): string {
  const lines = [`const m = globalThis[${JSON.stringify(HOST_MODULES_GLOBAL)}][${JSON.stringify(kind)}];`, 'export default m;'];
  for (const name of names) if (isIdentifier(name)) lines.push(`export const ${name} = m[${JSON.stringify(name)}];`);
  return lines.join('\n');
}

export type ModuleUrlMaker = (source: string) => string;

export const blobModuleUrl: ModuleUrlMaker = (source) => URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));

let built: Record<HostModuleKind, string> | null = null;

/** Builds the three modules on first use and returns their addresses (kept for the page's life). */
export function ensureHostModules(
  globals: Partial<UiGlobals> = readUiGlobals(),
  makeUrl: ModuleUrlMaker = blobModuleUrl,
  target: Record<string, unknown> = globalThis as unknown as Record<string, unknown>,
): Record<HostModuleKind, string> {
  if (built) return built;
  if (!globals.library) throw new Error('The host published no UI library');
  const objects = {
    core: globals.library,
    renderer: withLegacyEntryPoints(globals.renderer ?? {}),
    jsx: markupFactory(globals),
  };
  target[HOST_MODULES_GLOBAL] = objects;
  built = {
    core: makeUrl(reexportSource('core', CORE_EXPORTS)),
    renderer: makeUrl(reexportSource('renderer', RENDERER_EXPORTS)),
    jsx: makeUrl(reexportSource('jsx', JSX_EXPORTS)),
  };
  return built;
}

/** Forgets the built modules (tests). */
export function resetHostModules(): void {
  built = null;
}

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&');

// One pass over the bundle: the sub-module name comes first in the alternation,
// so "react/jsx-runtime" is never read as "react".
const IMPORT_PATTERN = new RegExp(`\\bfrom\\s*['"](${HOST_MODULE_NAMES.map(([name]) => escapeRegExp(name)).join('|')})['"]`, 'g');
const KIND_OF: ReadonlyMap<string, HostModuleKind> = new Map(HOST_MODULE_NAMES);

/**
 * Binds a bundle's imports of the three library names to the host modules:
 * `from "react"` (either quote at either end, optional white space) becomes
 * `from "<address>"`. Other module names are left alone.
 */
export function rewriteBundleImports(text: string, urls: Record<HostModuleKind, string>): string {
  return text.replace(IMPORT_PATTERN, (_match, name: string) => `from ${JSON.stringify(urls[KIND_OF.get(name)!])}`);
}
