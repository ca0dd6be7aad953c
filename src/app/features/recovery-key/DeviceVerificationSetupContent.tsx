// Step by step set-up of a new recovery key: choose a random key or a
// phrase, confirm the phrase, let the engine create everything, then show the
// key once (masked until revealed) and insist that it is copied or saved.
import { useEffect, useRef, useState, type FormEvent } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import { ArrowLeft, CheckCircle2, Copy, Download, Eye, EyeOff, Sparkles, TextCursorInput } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Button, Icon, IconButton, Notice, Spinner, Text, TextField, cx } from '../../shared/ui';
import { MIN_PASSPHRASE_LENGTH, toBrandedRecoveryKey } from '../../system/crypto';
import { UIAPrompt, type UIAAction } from '../uia';
import { copyRecoveryKey } from './clipboard';
import { recoveryErrorText } from './errorText';
import { createRecoveryKey } from './recoverySequences';
import {
  COPIED_FEEDBACK_MS,
  RECOVERY_KEY_FILE_NAME,
  RECOVERY_KEY_FILE_TYPE,
  confirmPhraseState,
  isPhraseHintWarning,
  isPhraseLongEnough,
  maskedRecoveryKey,
  recoveryKeyFileText,
  type SetupMethod,
  type SetupPhase,
} from './rules';
import './recovery-key.css';

export interface DeviceVerificationSetupContentProps {
  client: MatrixClient;
  /** Called with true once the user finished, with false when they left before. */
  onComplete: (finished: boolean) => void;
  /** Called as soon as the key exists. */
  onSetupComplete?: () => void;
}

function saveKeyFile(text: string): void {
  const url = URL.createObjectURL(new Blob([text], { type: RECOVERY_KEY_FILE_TYPE }));
  const link = document.createElement('a');
  link.href = url;
  link.download = RECOVERY_KEY_FILE_NAME;
  link.rel = 'noopener';
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

function RevealToggle({ shown, onToggle }: { shown: boolean; onToggle: () => void }) {
  const { t } = useTranslation();
  return (
    <IconButton
      icon={shown ? EyeOff : Eye}
      size="sm"
      label={shown ? t('secret_storage.hide') : t('secret_storage.show')}
      aria-pressed={shown}
      onClick={onToggle}
    />
  );
}

export function DeviceVerificationSetupContent({ client, onComplete, onSetupComplete }: DeviceVerificationSetupContentProps) {
  const { t } = useTranslation();
  const [phase, setPhase] = useState<SetupPhase>('choose_method');
  const [method, setMethod] = useState<SetupMethod | null>(null);
  const [phrase, setPhrase] = useState('');
  const [confirm, setConfirm] = useState('');
  const [revealPhrase, setRevealPhrase] = useState(false);
  const [key, setKey] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [action, setAction] = useState<UIAAction<unknown> | null>(null);
  const [revealKey, setRevealKey] = useState(false);
  const [copied, setCopied] = useState(false);
  const [downloaded, setDownloaded] = useState(false);
  const [saved, setSaved] = useState(false);
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  const create = async (withPhrase?: string) => {
    setPhase('generating');
    setError(null);
    try {
      const standard = await createRecoveryKey(
        client,
        { show: (next) => live.current && setAction(next), isLive: () => live.current, goneMessage: t('secret_storage.auth_failed') },
        withPhrase,
      );
      if (!live.current) return;
      setKey(toBrandedRecoveryKey(standard));
      setPhrase('');
      setConfirm('');
      setPhase('show_key');
      onSetupComplete?.();
    } catch (err) {
      console.warn('[RecoveryKey] Creating the recovery key failed:', err instanceof Error ? err.message : err);
      if (!live.current) return;
      setAction(null);
      setError(recoveryErrorText(err, t('secret_storage.unknown_error')));
      setPhase('choose_method');
    }
  };

  const back = (to: SetupPhase) => () => {
    setRevealPhrase(false);
    setPhase(to);
  };

  if (phase === 'choose_method') {
    return (
      <div className="vy-recovery-setup" data-testid="recovery-setup" data-phase={phase}>
        <Text as="h3" size="lg" weight="semibold">
          {t('secret_storage.setup_title')}
        </Text>
        <Text as="p" tone="muted">
          {t('secret_storage.choose_text')}
        </Text>
        <div className="vy-recovery-setup__options" role="radiogroup" aria-label={t('secret_storage.setup_title')}>
          {(
            [
              ['generate', Sparkles, t('secret_storage.generate_key'), t('secret_storage.generate_key_text')],
              ['phrase', TextCursorInput, t('secret_storage.enter_phrase'), t('secret_storage.enter_phrase_text')],
            ] as const
          ).map(([value, icon, title, text]) => (
            <button
              key={value}
              type="button"
              role="radio"
              aria-checked={method === value}
              className={cx('vy-recovery-setup__option', method === value && 'vy-recovery-setup__option--chosen')}
              onClick={() => setMethod(value)}
            >
              <Icon icon={icon} size={20} />
              <span className="vy-recovery-setup__option-text">
                <span className="vy-recovery-setup__option-title">{title}</span>
                <span className="vy-recovery-setup__option-hint">{text}</span>
              </span>
            </button>
          ))}
        </div>
        {error && (
          <Text as="p" tone="danger" role="alert">
            {error}
          </Text>
        )}
        <div className="vy-recovery-setup__actions">
          <Button variant="ghost" onClick={() => onComplete(false)}>
            {t('common.cancel')}
          </Button>
          <Button
            disabled={method === null}
            onClick={() => {
              if (method === 'generate') void create();
              else if (method === 'phrase') setPhase('enter_phrase');
            }}
          >
            {t('common.continue')}
          </Button>
        </div>
      </div>
    );
  }

  if (phase === 'enter_phrase' || phase === 'confirm_phrase') {
    const entering = phase === 'enter_phrase';
    const state = confirmPhraseState(phrase, confirm);
    const canContinue = entering ? isPhraseLongEnough(phrase) : state === 'match';
    const submit = (e: FormEvent) => {
      e.preventDefault();
      if (!canContinue) return;
      if (entering) {
        setRevealPhrase(false);
        setPhase('confirm_phrase');
      } else void create(phrase);
    };
    return (
      <form className="vy-recovery-setup" data-testid="recovery-setup" data-phase={phase} onSubmit={submit} noValidate>
        <Button variant="ghost" size="sm" before={<Icon icon={ArrowLeft} size={16} />} onClick={back(entering ? 'choose_method' : 'enter_phrase')} className="vy-recovery-setup__back">
          {t('common.back')}
        </Button>
        <Text as="h3" size="lg" weight="semibold">
          {entering ? t('secret_storage.enter_phrase') : t('secret_storage.confirm_phrase')}
        </Text>
        <Text as="p" tone="muted">
          {entering ? t('secret_storage.enter_phrase_hint') : t('secret_storage.confirm_phrase_text')}
        </Text>
        <TextField
          key={phase}
          label={t('secret_storage.security_phrase')}
          type={revealPhrase ? 'text' : 'password'}
          autoComplete="new-password"
          spellCheck={false}
          placeholder={entering ? t('secret_storage.phrase_placeholder') : t('secret_storage.confirm_placeholder')}
          value={entering ? phrase : confirm}
          onChange={(e) => (entering ? setPhrase(e.target.value) : setConfirm(e.target.value))}
          trailing={<RevealToggle shown={revealPhrase} onToggle={() => setRevealPhrase((r) => !r)} />}
          hint={
            entering ? (
              <span className={cx(isPhraseHintWarning(phrase) && 'vy-recovery-setup__hint--warning')}>{t('secret_storage.min_characters', { count: MIN_PASSPHRASE_LENGTH })}</span>
            ) : undefined
          }
          error={!entering && state === 'mismatch' ? t('secret_storage.phrases_mismatch') : undefined}
          data-autofocus
        />
        {!entering && state === 'match' && (
          <Text as="p" tone="success" role="status">
            {t('secret_storage.phrases_match')}
          </Text>
        )}
        <div className="vy-recovery-setup__actions">
          <Button type="submit" disabled={!canContinue}>
            {t('common.continue')}
          </Button>
        </div>
      </form>
    );
  }

  if (phase === 'generating') {
    if (action) {
      return (
        <div className="vy-recovery-setup" data-testid="recovery-setup" data-phase={phase}>
          <Text as="h3" size="lg" weight="semibold">
            {t('secret_storage.confirm_password')}
          </Text>
          <Text as="p" tone="muted">
            {t('secret_storage.confirm_password_text')}
          </Text>
          <UIAPrompt
            action={action}
            userId={client.getSafeUserId()}
            baseUrl={client.getHomeserverUrl()}
            unsupported={
              <Text as="p" tone="danger" role="alert">
                {t('secret_storage.auth_not_supported')}
              </Text>
            }
          />
        </div>
      );
    }
    return (
      <div className="vy-recovery-setup vy-recovery-setup--center" data-testid="recovery-setup" data-phase={phase} role="status" aria-live="polite">
        <Spinner size="lg" />
        <Text as="p" weight="semibold">
          {t('secret_storage.creating')}
        </Text>
        <Text as="p" tone="muted">
          {t('secret_storage.creating_text')}
        </Text>
      </div>
    );
  }

  if (phase === 'show_key' && key) {
    const copy = async () => {
      if (await copyRecoveryKey(key)) {
        setSaved(true);
        setCopied(true);
        setTimeout(() => live.current && setCopied(false), COPIED_FEEDBACK_MS);
      }
    };
    const download = () => {
      saveKeyFile(recoveryKeyFileText(key, t('secret_storage.file_title'), t('secret_storage.file_reminder')));
      setDownloaded(true);
      setSaved(true);
    };
    return (
      <div className="vy-recovery-setup" data-testid="recovery-setup" data-phase={phase}>
        <Text as="h3" size="lg" weight="semibold">
          {t('secret_storage.key_created')}
        </Text>
        <Text as="p" tone="muted">
          {t('secret_storage.key_created_text')}
        </Text>
        <div className="vy-recovery-key">
          <span className="vy-recovery-key__label" id="vy-recovery-key-label">
            {t('secret_storage.recovery_key')}
          </span>
          <div className="vy-recovery-key__row">
            <output className="vy-recovery-key__value" aria-labelledby="vy-recovery-key-label" data-testid="recovery-key-value">
              {revealKey ? key : maskedRecoveryKey()}
            </output>
            <RevealToggle shown={revealKey} onToggle={() => setRevealKey((r) => !r)} />
          </div>
        </div>
        <Notice tone="warning">{t('secret_storage.only_time_warning')}</Notice>
        <div className="vy-recovery-setup__actions vy-recovery-setup__actions--start">
          <Button variant="secondary" before={<Icon icon={Copy} size={16} />} onClick={() => void copy()}>
            {copied ? t('secret_storage.copied') : t('secret_storage.copy')}
          </Button>
          <Button variant="secondary" before={<Icon icon={Download} size={16} />} onClick={download}>
            {downloaded ? t('secret_storage.downloaded') : t('secret_storage.download')}
          </Button>
        </div>
        <div className="vy-recovery-setup__actions">
          <Button disabled={!saved} aria-describedby={saved ? undefined : 'vy-recovery-key-save-first'} onClick={() => setPhase('done')}>
            {t('common.continue')}
          </Button>
        </div>
        {!saved && (
          <Text as="p" size="sm" tone="muted" id="vy-recovery-key-save-first">
            {t('secret_storage.copy_first')}
          </Text>
        )}
      </div>
    );
  }

  return (
    <div className="vy-recovery-setup vy-recovery-setup--center" data-testid="recovery-setup" data-phase="done">
      <Icon icon={CheckCircle2} size={40} className="vy-recovery-setup__done-icon" />
      <Text as="h3" size="lg" weight="semibold">
        {t('secret_storage.setup_complete')}
      </Text>
      <Text as="p" tone="muted">
        {t('secret_storage.setup_complete_text')}
      </Text>
      <Button onClick={() => onComplete(true)} data-autofocus>
        {t('secret_storage.done')}
      </Button>
    </div>
  );
}

