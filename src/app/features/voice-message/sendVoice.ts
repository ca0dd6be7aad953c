// Sends a finished recording: encrypted first in an encrypted room, uploaded,
// then the voice message content.
import type { MatrixClient, Room } from 'matrix-js-sdk';
import { buildVoiceContent, encryptFile } from '../media';
import { uploadContent } from '../upload';
import type { FinishedRecording } from './voiceRecorder';

export async function sendVoiceMessage(client: MatrixClient, room: Room, recording: FinishedRecording): Promise<void> {
  const plain = new File([recording.blob], recording.name, { type: recording.type });
  const encrypted = room.hasEncryptionStateEvent() ? await encryptFile(plain) : null;
  const mxc = await uploadContent(client, encrypted ? encrypted.file : plain, {
    name: recording.name,
    type: encrypted ? encrypted.file.type : recording.type,
  });
  const content = buildVoiceContent({
    name: recording.name,
    mimetype: recording.type,
    size: plain.size,
    source: encrypted ? { mxc, encryption: encrypted.info } : { mxc },
    durationMs: recording.durationMs,
    waveform: recording.waveform,
  });
  await client.sendEvent(room.roomId, 'm.room.message' as never, content as never);
}
