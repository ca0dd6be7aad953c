// The client's one copy of React, published for app bundles so that their
// components live in the client's own component tree.
import * as React from 'react';
import * as ReactDOM from 'react-dom';
import { createRoot, hydrateRoot } from 'react-dom/client';
import * as JsxRuntime from 'react/jsx-runtime';

export const UI_GLOBAL_NAMES = {
  /** The React instance. */
  library: '__VEYRA_REACT__',
  /** react-dom, with `createRoot` and `hydrateRoot` added. */
  renderer: '__VEYRA_REACT_DOM__',
  /** The JSX runtime: `jsx`, `jsxs`, `jsxDEV`, `Fragment`. */
  elementRuntime: '__VEYRA_JSX_RUNTIME__',
} as const;

export interface UiGlobals {
  library: typeof React;
  renderer: typeof ReactDOM & { createRoot: typeof createRoot; hydrateRoot: typeof hydrateRoot };
  elementRuntime: {
    jsx: typeof JsxRuntime.jsx;
    jsxs: typeof JsxRuntime.jsxs;
    jsxDEV: typeof JsxRuntime.jsx;
    Fragment: typeof JsxRuntime.Fragment;
  };
}

export function publishUiGlobals(target: Record<string, unknown> = window as unknown as Record<string, unknown>): void {
  const globals: UiGlobals = {
    library: React,
    renderer: { ...ReactDOM, createRoot, hydrateRoot },
    // Production builds have no development factory; bundles built in
    // development mode get the plain one.
    elementRuntime: { jsx: JsxRuntime.jsx, jsxs: JsxRuntime.jsxs, jsxDEV: JsxRuntime.jsx, Fragment: JsxRuntime.Fragment },
  };
  target[UI_GLOBAL_NAMES.library] = globals.library;
  target[UI_GLOBAL_NAMES.renderer] = globals.renderer;
  target[UI_GLOBAL_NAMES.elementRuntime] = globals.elementRuntime;
}

/** Reads the published globals (for the app bundle loader). */
export function readUiGlobals(source: Record<string, unknown> = window as unknown as Record<string, unknown>): Partial<UiGlobals> {
  return {
    library: source[UI_GLOBAL_NAMES.library] as UiGlobals['library'] | undefined,
    renderer: source[UI_GLOBAL_NAMES.renderer] as UiGlobals['renderer'] | undefined,
    elementRuntime: source[UI_GLOBAL_NAMES.elementRuntime] as UiGlobals['elementRuntime'] | undefined,
  };
}
