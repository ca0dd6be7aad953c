// The connection notice over the messenger: offline, server errors, rate limits.
import { ConnectionNotice } from '../../client/ConnectionNotice';
import { registerMessengerOverlay } from '../extensions';

registerMessengerOverlay('connection', ({ client }) => <ConnectionNotice client={client} />);
