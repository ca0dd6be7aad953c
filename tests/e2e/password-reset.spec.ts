// Password reset through a real e-mail: Synapse mails the link to the SMTP
// sink, the test opens it as the user would, and logs in with the new password.
import { admin, mailTest as test, expect, resetLink } from './fixtures/mail';

test('reset by e-mail: early "Continue" keeps the stage, a second mail is attempt 2, the link confirms, the new password logs in', async ({
  page,
  context,
  makeUser,
  hs,
  smtp,
}) => {
  const user = await makeUser('reset');
  const root = await makeUser('admin', { admin: true });
  const email = `${user.username}@example.org`;
  await admin.addEmail(hs, root.accessToken, user.userId, email);
  const newPassword = `new-${user.password}`;

  await page.goto(`/reset-password?email=${encodeURIComponent(email)}`);
  const screenCard = page.getByTestId('reset-password-screen');
  await expect(screenCard.getByText('Homeserver localhost will send you an email to let you reset your password.')).toBeVisible();
  await expect(page.getByLabel('Email')).toHaveValue(email);
  await page.getByLabel('New Password').fill(newPassword);
  await page.getByLabel('Confirm Password').fill(newPassword);
  const firstToken = page.waitForRequest((r) => r.url().endsWith('/account/password/email/requestToken'));
  await page.getByRole('button', { name: 'Reset Password' }).click();
  expect((await firstToken).postDataJSON()).toMatchObject({ email, send_attempt: 1 });

  const stage = page.getByRole('dialog', { name: 'Verification Request Sent' });
  await expect(stage).toContainText(`Please check your email "${email}" and validate before continuing further.`);
  await expect(page.getByTestId('uia-step')).toHaveText('Step 1/1');
  await smtp.waitForMail((m) => m.to.includes(email));

  // Not confirmed yet: the server says so and the stage stays.
  await stage.getByRole('button', { name: 'Continue' }).click();
  await expect(stage).toContainText('M_UNAUTHORIZED: Unable to get validated threepid');

  const secondToken = page.waitForRequest((r) => r.url().endsWith('/account/password/email/requestToken'));
  await stage.getByRole('button', { name: 'Send Verification Email' }).click();
  const second = (await secondToken).postDataJSON() as { send_attempt: number; client_secret: string };
  expect(second.send_attempt).toBe(2);
  await expect(page.getByRole('dialog', { name: 'Verification Request Sent' })).toBeVisible();
  await expect.poll(() => smtp.messages.filter((m) => m.to.includes(email)).length).toBe(2);
  const mail = smtp.messages.filter((m) => m.to.includes(email)).at(-1)!;
  expect(mail.subject).toContain('Password reset');
  const link = resetLink(mail);
  expect(link).toContain(`client_secret=${second.client_secret}`);

  // The user opens the mail's link and confirms on the homeserver's page.
  const mailPage = await context.newPage();
  await mailPage.goto(link);
  await mailPage.getByRole('button', { name: /confirm/i }).click();
  await expect(mailPage.locator('body')).toContainText(/password has been reset|reset your password/i);
  await mailPage.close();

  await page.getByRole('dialog', { name: 'Verification Request Sent' }).getByRole('button', { name: 'Continue' }).click();
  const done = page.getByRole('alertdialog');
  await expect(done).toContainText('Password has been reset successfully. Please login with your new password.');
  await done.getByRole('button', { name: 'Login' }).click();

  await expect(page).toHaveURL(/\/login\?email=/);
  await expect(page.getByLabel('Username or Email')).toHaveValue(email);
  await page.getByLabel('Password', { exact: true }).fill(newPassword);
  await page.getByRole('button', { name: 'Sign In' }).click();
  await expect(page).toHaveURL(/\/im$/);
  expect(await page.evaluate(() => window.__veyraTest!.session.loadFallbackSession().then((s) => s?.userId))).toBe(user.userId);
});
