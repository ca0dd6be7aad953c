// Every feature that fills a place of the messenger screen, the chat area or
// the inline panels registers itself from one file here.
import './rooms';
import './encryption';
import './media';
import './messages';
import './calls';
import './apps';
import './settings';
import './connection';
