#include "tests/support/demo/demo_tickets.h"

#include <algorithm>

#include "tests/support/demo/demo_wire.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace tevra::demo {

using base::json::Json;

namespace {

std::string isoDate(std::int64_t micros) { return ulvi::wire::formatDateTime(utc(micros)); }

std::string personName(const DemoUser& u) {
  std::string name = u.firstName;
  if (!u.lastName.empty()) name += (name.empty() ? "" : " ") + u.lastName;
  return name.empty() ? u.username : name;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
}

// What a forwarded e-mail looks like: markup of a mail client, a tracking image, a script and a link that
// no client should follow.
const char* const kForwardedMail =
    "<html><head><style>p{margin:0}</style><script>alert('demo-script-text')</script></head><body>"
    "<div dir=\"ltr\"><p>Bonjour,</p><p>Depuis la mise à jour, le capteur de la <b>chambre 104</b> signale des "
    "sorties de lit la nuit alors que la résidente dort.</p>"
    "<p><img src=\"%BROKER%/ticketing/pixel.png\" alt=\"[logo résidence]\" width=\"1\" height=\"1\"></p>"
    "<p>Voir <a href=\"javascript:alert('demo-link')\">le rapport détaillé</a> ou "
    "<a href=\"https://karvo.demo.example/aide\">l'aide en ligne</a>.</p>"
    "<blockquote><p>-- Message transféré --</p><p>Alerte sortie de lit 02:14, 03:40</p></blockquote>"
    "<p>Cordialement,<br>L'équipe de nuit</p></div></body></html>";

const char* const kEncodedBody =
    "&lt;p&gt;Bonjour,&lt;/p&gt;&lt;p&gt;&lt;b&gt;Capteur hors ligne&lt;/b&gt; depuis ce matin, "
    "la LED est orange.&lt;/p&gt;";

}  // namespace

DemoTickets::DemoTickets(const DemoState& state, std::int64_t now) {
  const std::int64_t day = 24 * 60 * kMinute;
  for (const auto& org : state.organizations) {
    if (org.maker) continue;
    std::vector<const DemoUser*> people;
    for (const auto& u : state.users)
      if (u.organizationLabel == org.label && !u.notificationUser) people.push_back(&u);
    std::sort(people.begin(), people.end(), [](const DemoUser* a, const DemoUser* b) { return a->role > b->role; });
    if (people.empty()) continue;
    std::vector<std::string> serials;
    for (const auto& [oid, room] : state.rooms)
      if (room.organizationLabel == org.label && !room.serialNumber.empty()) serials.push_back(room.serialNumber);
    std::sort(serials.begin(), serials.end());
    // The organization's administrator ("admin@…") writes most tickets; another person the rest.
    const auto adminIt =
        std::find_if(people.begin(), people.end(), [](const DemoUser* u) { return u->username.starts_with("admin@"); });
    const DemoUser& admin = adminIt != people.end() ? **adminIt : *people.front();
    const auto otherIt = std::find_if(people.begin(), people.end(), [&](const DemoUser* u) { return u != &admin; });
    const DemoUser& other = otherIt != people.end() ? **otherIt : admin;
    const auto follower = [&](const DemoUser& u) {
      return DemoTicketFollower{
          .id = 500 + static_cast<std::int64_t>(&u - state.users.data()), .name = personName(u), .email = u.username};
    };
    const DemoTicketFollower support{.id = 77, .name = "Support Karvo", .email = "support@karvo.demo.example"};
    const DemoTicketFollower night{.id = 78, .name = "Équipe de nuit", .email = "nuit@" + org.label + ".example"};
    const DemoTicketFollower tech{.id = 79, .name = "Technicien Karvo", .email = "tech@karvo.demo.example"};
    const auto ticket = [&](std::string subject, std::optional<std::string> stage, bool closed, std::int64_t age,
                            const DemoUser& author, std::int64_t priority, std::string description) {
      DemoTicket t;
      t.id = ++nextId_;
      t.organizationLabel = org.label;
      t.subject = std::move(subject);
      t.stageName = std::move(stage);
      t.isClosed = closed;
      t.createDate = now - age;
      t.authorName = personName(author);
      t.authorEmail = author.username;
      t.priority = priority;
      t.descriptionHtml = std::move(description);
      t.followers = {follower(author)};
      tickets_.push_back(std::move(t));
      return &tickets_.back();
    };
    const auto message = [&](DemoTicket* t, std::string body, std::string author, std::string from,
                             std::string username, std::int64_t age, std::vector<std::string> attachments = {}) {
      t->messages.push_back(DemoTicketMessage{.id = ++nextMessageId_,
                                              .bodyHtml = std::move(body),
                                              .authorName = std::move(author),
                                              .emailFrom = std::move(from),
                                              .authorUsername = std::move(username),
                                              .date = now - age,
                                              .attachments = std::move(attachments)});
    };

    DemoTicket* t = ticket("Détection: fausses sorties de lit la nuit", "En cours", false, 3 * day, admin, 2,
                           "<p>Plusieurs fausses alertes de sortie de lit chaque nuit depuis lundi.</p>");
    message(t, kForwardedMail, "", "nuit@" + org.label + ".example", "", 3 * day - 60 * kMinute);
    message(t, "<p>Merci, nous analysons les enregistrements de la chambre.</p>", "Support Karvo",
            "support@karvo.demo.example", "", 2 * day);
    message(t, "<p>Voici le planning de l'équipe de nuit.</p>", personName(admin), admin.username, admin.username, day,
            {"planning-nuit.pdf"});
    t->followers = {follower(admin), support, night, tech};  // four: the bar shows three and " +1"

    t = ticket("[" + (serials.empty() ? std::string("DEMO-0") : serials[0]) + "] Configuration capteur: hors ligne",
               "Nouveau", false, day, admin, 3, "");
    message(t, kEncodedBody, personName(admin), admin.username, admin.username, day - 5 * kMinute);
    t->followers.push_back(support);

    t = ticket("[" + (serials.size() > 1 ? serials[1] : std::string("DEMO-1")) + "] Détection: chute non signalée",
               std::nullopt, false, 6 * 60 * kMinute, other, 5,
               "<p>Une chute n'a pas déclenché d'alerte.</p><ul><li>Heure : 14:05</li><li>Résidente relevée</li></ul>");

    t = ticket("Facturation: facture de janvier", "Attente client", false, 9 * day, other, 0,
               "<p>La facture de janvier compte deux capteurs de trop.</p>");
    message(t, "<p>Pouvez-vous nous envoyer le numéro de la facture ?</p>", "Comptabilité Karvo",
            "compta@karvo.demo.example", "", 8 * day);
    t->followers.push_back(follower(admin));

    t = ticket("Autre: formation du personnel", "Résolu", true, 30 * day, admin, 1,
               "<p>Demande d'une session de formation pour les nouveaux soignants.</p>");
    message(t, "<p>Session planifiée le 12, à 14 h.</p>", "Support Karvo", "support@karvo.demo.example", "", 28 * day);

    ticket("Configuration capteur: changement de chambre", "Annulé", true, 45 * day, admin, 0,
           "<p>Le capteur doit suivre la résidente dans sa nouvelle chambre.</p>");
  }
}

Json DemoTickets::list(const std::string& organizationLabel, const std::string& username, const std::string& scope,
                       const std::string& status, const std::string& serial, std::size_t limit) const {
  std::vector<const DemoTicket*> shown;
  for (const auto& t : tickets_) {
    // No organization with a serial: the sensor's tickets wherever they are.
    if (t.organizationLabel != organizationLabel && !(organizationLabel.empty() && !serial.empty())) continue;
    if (!serial.empty() && !t.subject.starts_with("[" + serial + "]")) continue;
    if (status == "open" && t.isClosed) continue;
    if (status == "closed" && !t.isClosed) continue;
    if (scope != "org") {
      const bool mine =
          t.authorEmail == username || std::any_of(t.followers.begin(), t.followers.end(),
                                                   [&](const DemoTicketFollower& f) { return f.email == username; });
      if (!mine) continue;
    }
    shown.push_back(&t);
  }
  std::sort(shown.begin(), shown.end(), [](const DemoTicket* a, const DemoTicket* b) { return a->id > b->id; });
  if (limit > 0 && shown.size() > limit) shown.resize(limit);
  Json out = Json::array();
  for (const DemoTicket* t : shown) {
    Json row{{"Id", t->id}, {"Subject", t->subject}};
    if (t->stageName) row["StageName"] = *t->stageName;
    row["IsClosed"] = t->isClosed;
    row["CreateDate"] = isoDate(t->createDate);
    row["AuthorName"] = t->authorName;
    row["AuthorEmail"] = t->authorEmail;
    row["Priority"] = t->priority;
    out.push_back(std::move(row));
  }
  return out;
}

std::optional<Json> DemoTickets::detail(const std::string& organizationLabel, std::int64_t id,
                                        const std::string& username, const std::string& brokerUrl) const {
  const DemoTicket* t = const_cast<DemoTickets*>(this)->find(organizationLabel, id);
  if (!t) return std::nullopt;
  Json out{{"Id", t->id}, {"Subject", t->subject}};
  if (t->stageName) out["StageName"] = *t->stageName;
  out["IsClosed"] = t->isClosed;
  out["CreateDate"] = isoDate(t->createDate);
  out["AuthorName"] = t->authorName;
  out["AuthorEmail"] = t->authorEmail;
  out["Priority"] = t->priority;
  if (!t->descriptionHtml.empty()) out["DescriptionHtml"] = t->descriptionHtml;
  Json messages = Json::array();
  for (const auto& m : t->messages) {
    std::string body = m.bodyHtml;
    replaceAll(body, "%BROKER%", brokerUrl);
    Json message{{"Id", m.id}, {"BodyHtml", body}};
    if (!m.authorName.empty()) message["AuthorName"] = m.authorName;
    if (!m.emailFrom.empty()) message["EmailFrom"] = m.emailFrom;
    message["Date"] = isoDate(m.date);
    message["IsMine"] = !m.authorUsername.empty() && m.authorUsername == username;
    Json attachments = Json::array();
    std::int64_t attachmentId = m.id * 10;
    for (const auto& name : m.attachments)
      attachments.push_back(Json{{"Id", ++attachmentId}, {"Name", name}, {"MimeType", "application/pdf"}});
    message["Attachments"] = std::move(attachments);
    messages.push_back(std::move(message));
  }
  out["Messages"] = std::move(messages);
  return out;
}

std::optional<Json> DemoTickets::followers(const std::string& organizationLabel, std::int64_t id,
                                           const std::string& username) const {
  const DemoTicket* t = const_cast<DemoTickets*>(this)->find(organizationLabel, id);
  if (!t) return std::nullopt;
  Json out = Json::array();
  for (const auto& f : t->followers)
    out.push_back(Json{{"Id", f.id}, {"Name", f.name}, {"Email", f.email}, {"IsMe", f.email == username}});
  return out;
}

Json DemoTickets::openBySerial(const std::string& organizationLabel) const {
  Json out = Json::object();
  for (const auto& t : tickets_) {
    if (t.organizationLabel != organizationLabel || t.isClosed || !t.subject.starts_with("[")) continue;
    const auto end = t.subject.find(']');
    if (end == std::string::npos) continue;
    Json ref{{"Id", t.id}, {"Subject", t.subject}};
    if (t.stageName) ref["StageName"] = *t.stageName;
    out[t.subject.substr(1, end - 1)] = std::move(ref);
  }
  return out;
}

std::int64_t DemoTickets::create(const std::string& organizationLabel, const DemoUser& author,
                                 const std::string& subject, const std::string& descriptionHtml, std::int64_t priority,
                                 std::int64_t now) {
  DemoTicket t;
  t.id = ++nextId_;
  t.organizationLabel = organizationLabel;
  t.subject = subject;
  t.stageName = "Nouveau";
  t.createDate = now;
  t.authorName = personName(author);
  t.authorEmail = author.username;
  t.priority = priority;
  t.descriptionHtml = descriptionHtml;
  t.followers = {DemoTicketFollower{.id = 900 + t.id, .name = personName(author), .email = author.username}};
  tickets_.push_back(std::move(t));
  return tickets_.back().id;
}

bool DemoTickets::reply(const std::string& organizationLabel, std::int64_t id, const DemoUser& author,
                        const std::string& html, std::int64_t now) {
  DemoTicket* t = find(organizationLabel, id);
  if (!t) return false;
  t->messages.push_back(DemoTicketMessage{.id = ++nextMessageId_,
                                          .bodyHtml = html,
                                          .authorName = personName(author),
                                          .emailFrom = author.username,
                                          .authorUsername = author.username,
                                          .date = now,
                                          .attachments = {}});
  return true;
}

bool DemoTickets::setClosed(const std::string& organizationLabel, std::int64_t id, bool closed) {
  DemoTicket* t = find(organizationLabel, id);
  if (!t) return false;
  t->isClosed = closed;
  t->stageName = closed ? "Résolu" : "En cours";
  return true;
}

bool DemoTickets::follow(const std::string& organizationLabel, std::int64_t id, const DemoUser& user, bool on) {
  DemoTicket* t = find(organizationLabel, id);
  if (!t) return false;
  auto& list = t->followers;
  const auto it =
      std::find_if(list.begin(), list.end(), [&](const DemoTicketFollower& f) { return f.email == user.username; });
  if (on && it == list.end())
    list.push_back(DemoTicketFollower{
        .id = 1000 + static_cast<std::int64_t>(list.size()), .name = personName(user), .email = user.username});
  if (!on && it != list.end()) list.erase(it);
  return true;
}

DemoTicket* DemoTickets::find(const std::string& organizationLabel, std::int64_t id) {
  for (auto& t : tickets_)
    if (t.id == id && t.organizationLabel == organizationLabel) return &t;
  return nullptr;
}

}  // namespace tevra::demo
