// A stand-in for the messenger screen: the signed-in user's name and a user
// menu. The real screen replaces this file's contents.
import { LogOut } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from '../../shared/i18n';
import { Avatar, Box, Button, Menu, MenuItem, Text } from '../../shared/ui';
import { useMatrixClient } from '../../system/client/lifecycle/clientContext';
import { logoutClient } from '../../system/client/lifecycle/logout';
import { createLogger } from '../../system/observability/logger';

const log = createLogger('PageIM');

function useOwnDisplayName(): string {
  const client = useMatrixClient();
  const userId = client.getSafeUserId();
  const [name, setName] = useState(() => client.getUser(userId)?.displayName || userId);
  useEffect(() => {
    let live = true;
    client
      .getProfileInfo(userId)
      .then((profile) => live && profile.displayname && setName(profile.displayname))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [client, userId]);
  return name;
}

export function PageIM() {
  const { t } = useTranslation();
  const client = useMatrixClient();
  const name = useOwnDisplayName();
  const [open, setOpen] = useState(false);
  const anchor = useRef<HTMLButtonElement>(null);

  return (
    <Box data-testid="messenger" direction="column" style={{ height: '100%' }}>
      <Box as="header" direction="row" align="center" justify="flex-end" padding={3} style={{ borderBottom: '1px solid var(--vy-border, transparent)' }}>
        <Button
          ref={anchor}
          variant="ghost"
          aria-haspopup="menu"
          aria-expanded={open}
          data-testid="user-menu"
          before={<Avatar name={name} size={28} decorative />}
          onClick={() => setOpen((o) => !o)}
        >
          <Text truncate>{name}</Text>
        </Button>
        <Menu open={open} onClose={() => setOpen(false)} anchorRef={anchor} label={name} placement="bottom-end">
          <MenuItem
            icon={LogOut}
            tone="danger"
            onSelect={() => {
              setOpen(false);
              logoutClient(client).catch((error: unknown) => log.error('Logout failed:', error));
            }}
          >
            {t('common.logout')}
          </MenuItem>
        </Menu>
      </Box>
    </Box>
  );
}
