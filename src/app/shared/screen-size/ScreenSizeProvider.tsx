import { createContext, useContext, useEffect, useState, type ReactNode } from 'react';
import { screenSizeForWidth, type ScreenSize } from './screenSize';

const ScreenSizeContext = createContext<ScreenSize>('Desktop');

const bodyWidth = () => (typeof document === 'undefined' ? 1280 : document.body.clientWidth);

/** Classifies the body's width and follows every change of it. */
export function ScreenSizeProvider({ children }: { children: ReactNode }) {
  const [size, setSize] = useState<ScreenSize>(() => screenSizeForWidth(bodyWidth()));
  useEffect(() => {
    const update = () => setSize(screenSizeForWidth(bodyWidth()));
    update();
    if (typeof ResizeObserver === 'undefined') {
      window.addEventListener('resize', update);
      return () => window.removeEventListener('resize', update);
    }
    const observer = new ResizeObserver(update);
    observer.observe(document.body);
    return () => observer.disconnect();
  }, []);
  return <ScreenSizeContext.Provider value={size}>{children}</ScreenSizeContext.Provider>;
}

export function useScreenSize(): ScreenSize {
  return useContext(ScreenSizeContext);
}
