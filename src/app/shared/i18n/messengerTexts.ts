// Registers the messenger's sections of the catalogue. Imported together with
// the messenger bundle, so the signed-out screens never download them.
import messengerTexts from 'virtual:veyra-texts/messenger';
import { registerTexts } from './index';

registerTexts(messengerTexts);
