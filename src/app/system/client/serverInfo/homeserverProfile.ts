// What the homeserver offers beyond the Matrix standard. The product
// homeserver describes itself in a capability record; any other homeserver
// gets the generic profile.

export const PRODUCT_CAPABILITY_PATH = '/_matrix/client/unstable/io.veyra/capabilities';
export const PRODUCT_NAMESPACE = 'io.veyra';

export type ProductFeatureName = 'archive' | 'folders' | 'apps' | 'webapps' | 'mutual_rooms';

export interface ProductFeature {
  enabled?: boolean;
  mode?: 'account_data_facade' | 'generic' | string;
}

/** The product homeserver's capability record. */
export interface ProductCapabilityRecord {
  version?: number;
  namespace?: string;
  features?: Partial<Record<ProductFeatureName, ProductFeature>>;
  voip?: { enabled?: boolean; provider_mode?: string; product_default?: boolean };
}

export interface HomeserverProfile {
  mode: 'veyra_core_native' | 'generic_matrix';
  supportsNativeArchive: boolean;
  supportsNativeFolders: boolean;
  supportsNativeApps: boolean;
  supportsNativeWebApps: boolean;
  supportsMutualRooms: boolean;
  turn: { available: boolean; providerMode: string; productDefault: boolean };
  nativeCapabilities?: ProductCapabilityRecord;
}

export const GENERIC_HOMESERVER_PROFILE: HomeserverProfile = Object.freeze({
  mode: 'generic_matrix',
  supportsNativeArchive: false,
  supportsNativeFolders: false,
  supportsNativeApps: false,
  supportsNativeWebApps: false,
  supportsMutualRooms: false,
  turn: Object.freeze({ available: false, providerMode: 'generic', productDefault: false }),
}) as HomeserverProfile;

/** Unstable features that mean the homeserver answers mutual-rooms queries. */
export const MUTUAL_ROOMS_FEATURES: readonly string[] = [
  'uk.half-shot.msc2666',
  'uk.half-shot.msc2666.mutual_rooms',
  'uk.half-shot.msc2666.query_mutual_rooms',
];

export function isProductHomeserver(record: ProductCapabilityRecord | null | undefined): record is ProductCapabilityRecord {
  if (!record) return false;
  return record.namespace === PRODUCT_NAMESPACE || (typeof record.version === 'number' && record.version >= 2);
}

const enabled = (record: ProductCapabilityRecord | undefined, name: ProductFeatureName) => record?.features?.[name]?.enabled === true;

export interface ProfileInputs {
  /** The `unstable_features` of /versions (empty when unknown). */
  unstableFeatures?: Record<string, boolean> | null;
  /** The product capability record, when the homeserver answered with one. */
  productCapability?: ProductCapabilityRecord | null;
}

export function computeHomeserverProfile({ unstableFeatures, productCapability }: ProfileInputs): HomeserverProfile {
  const product = isProductHomeserver(productCapability) ? productCapability : undefined;
  const advertisesMutualRooms = MUTUAL_ROOMS_FEATURES.some((name) => unstableFeatures?.[name] === true);
  const voip = product?.voip;
  return {
    mode: product ? 'veyra_core_native' : 'generic_matrix',
    supportsNativeArchive: enabled(product, 'archive'),
    supportsNativeFolders: enabled(product, 'folders'),
    supportsNativeApps: enabled(product, 'apps'),
    supportsNativeWebApps: enabled(product, 'webapps'),
    supportsMutualRooms: advertisesMutualRooms && productCapability?.features?.mutual_rooms?.enabled !== false,
    turn: {
      available: voip?.enabled === true,
      providerMode: typeof voip?.provider_mode === 'string' && voip.provider_mode !== '' ? voip.provider_mode : 'generic',
      productDefault: voip?.product_default === true,
    },
    ...(product ? { nativeCapabilities: product } : {}),
  };
}
