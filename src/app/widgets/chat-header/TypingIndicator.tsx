// Who is typing, after three pulsing dots.
export function TypingIndicator({ text }: { text: string }) {
  return (
    <span className="vy-typing" data-testid="typing-indicator">
      <span className="vy-typing__dots" aria-hidden>
        <span />
        <span />
        <span />
      </span>
      <span className="vy-typing__text">{text}</span>
    </span>
  );
}
