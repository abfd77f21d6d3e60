// The server's side of the rights: who is who, who manages what, and what a
// member's login may change. Written once here as SQL; `secure` runs it.
//
// A login in the members' group is "restricted": triggers check each row it
// writes and refuse with a sentence for the user (SQLSTATE VM001); row-level
// security lets it read everything and is the second line behind the
// triggers. The owner, superusers and any other login keep the rights the
// table grants give them. The booking rules (VM002) hold for everyone.
#include "data/ServerRightsSql.h"

namespace ServerRightsSql {

QString identifier(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString literal(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

namespace {

// Functions that read the tables do so as their owner with a search path
// nobody else can write to, so a member's own objects cannot stand in.
const char *const kHelpers[] = {
    // The group is named once and kept, also when the database is renamed.
    R"(create or replace function @S@.velmora_group() returns name
language sql immutable as $$ select @GL@::name $$)",

    // A login of the members' group; never the owner or a superuser.
    R"(create or replace function @S@.velmora_restricted() returns boolean
language sql stable set search_path = pg_catalog, pg_temp as $$
select pg_has_role(current_user, @GL@, 'MEMBER')
   and not pg_has_role(current_user, @OL@, 'MEMBER')
   and not coalesce((select rolsuper from pg_roles where rolname = current_user), false)
$$)",

    // A member's login is named as the member is stored (upper case, trimmed).
    R"(create or replace function @S@.velmora_member_id(login text) returns integer
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
select min(prn_id) from @S@.persons where prn_name = login
$$)",

    // A project without managers is everybody's.
    R"(create or replace function @S@.velmora_manages(login text, project integer) returns boolean
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
select project is not null
   and (not exists (select 1 from @S@.managers where pm_projectid = project)
        or exists (select 1 from @S@.managers m join @S@.persons p on p.prn_id = m.pm_personid
                   where m.pm_projectid = project and p.prn_name = login))
$$)",

    // Members and types are edited by a manager of any project; anyone may
    // begin when there is no project yet.
    R"(create or replace function @S@.velmora_manages_any(login text) returns boolean
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
select not exists (select 1 from @S@.projects)
    or exists (select 1 from @S@.projects j
               where not exists (select 1 from @S@.managers m where m.pm_projectid = j.prj_id))
    or exists (select 1 from @S@.managers m join @S@.projects j on j.prj_id = m.pm_projectid
               join @S@.persons p on p.prn_id = m.pm_personid where p.prn_name = login)
$$)",

    R"(create or replace function @S@.velmora_project_of_group(grp integer) returns integer
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
select grp_projectid from @S@.groups where grp_id = grp
$$)",

    R"(create or replace function @S@.velmora_project_of_part(part integer) returns integer
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
select g.grp_projectid from @S@.parts p join @S@.groups g on g.grp_id = p.prt_groupid where p.prt_id = part
$$)",

    R"(create or replace function @S@.velmora_project_of_task(task integer) returns integer
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
select g.grp_projectid from @S@.tasks t join @S@.parts p on p.prt_id = t.tsk_partid
join @S@.groups g on g.grp_id = p.prt_groupid where t.tsk_id = task
$$)",

    R"(create or replace function @S@.velmora_assignee(task integer) returns integer
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
select tsk_curassignid from @S@.tasks where tsk_id = task
$$)",

    // The words reach the user as they stand (EngineFailure).
    R"(create or replace function @S@.velmora_refuse(reason text) returns void
language plpgsql set search_path = pg_catalog, pg_temp as $$
begin
  raise exception using errcode = 'VM001', message = 'The server refused this change: ' || reason;
end
$$)",
};

// One trigger function per table, checking the rights of a restricted login.
const char *const kRights[] = {
    R"(create or replace function @S@.velmora_projects_rights() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp as $$
declare
  me text := current_user;
begin
  if not @S@.velmora_restricted() then
    return coalesce(NEW, OLD);
  end if;
  if TG_OP = 'INSERT' then
    if not @S@.velmora_manages_any(me) then
      perform @S@.velmora_refuse('only a manager of a project may create projects.');
    end if;
    return NEW;
  end if;
  if not @S@.velmora_manages(me, OLD.prj_id) then
    if TG_OP = 'DELETE' then
      perform @S@.velmora_refuse('only a manager of this project may delete it.');
    end if;
    perform @S@.velmora_refuse('only a manager of this project may rename it.');
  end if;
  return coalesce(NEW, OLD);
end
$$)",

    R"(create or replace function @S@.velmora_groups_rights() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp as $$
declare
  me text := current_user;
begin
  if not @S@.velmora_restricted() then
    return coalesce(NEW, OLD);
  end if;
  if TG_OP = 'INSERT' then
    if not @S@.velmora_manages(me, NEW.grp_projectid) then
      perform @S@.velmora_refuse('only a manager of this project may add groups to it.');
    end if;
    return NEW;
  end if;
  if TG_OP = 'DELETE' then
    if not @S@.velmora_manages(me, OLD.grp_projectid) then
      perform @S@.velmora_refuse('only a manager of this project may delete its groups.');
    end if;
    return OLD;
  end if;
  if not (@S@.velmora_manages(me, OLD.grp_projectid) and @S@.velmora_manages(me, NEW.grp_projectid)) then
    if NEW.grp_projectid is distinct from OLD.grp_projectid then
      perform @S@.velmora_refuse('only a manager of both projects may move a group.');
    end if;
    perform @S@.velmora_refuse('only a manager of this project may rename its groups.');
  end if;
  return NEW;
end
$$)",

    R"(create or replace function @S@.velmora_parts_rights() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp as $$
declare
  me text := current_user;
begin
  if not @S@.velmora_restricted() then
    return coalesce(NEW, OLD);
  end if;
  if TG_OP = 'INSERT' then
    if not @S@.velmora_manages(me, @S@.velmora_project_of_group(NEW.prt_groupid)) then
      perform @S@.velmora_refuse('only a manager of this project may add parts to it.');
    end if;
    return NEW;
  end if;
  if TG_OP = 'DELETE' then
    if not @S@.velmora_manages(me, @S@.velmora_project_of_group(OLD.prt_groupid)) then
      perform @S@.velmora_refuse('only a manager of this project may delete its parts.');
    end if;
    return OLD;
  end if;
  if not (@S@.velmora_manages(me, @S@.velmora_project_of_group(OLD.prt_groupid))
          and @S@.velmora_manages(me, @S@.velmora_project_of_group(NEW.prt_groupid))) then
    if NEW.prt_groupid is distinct from OLD.prt_groupid then
      perform @S@.velmora_refuse('only a manager of this project may move its parts.');
    end if;
    perform @S@.velmora_refuse('only a manager of this project may rename its parts.');
  end if;
  return NEW;
end
$$)",

    // A member changes the percent complete of a task assigned to them, and
    // nothing else. Unassigning a member who is being deleted is left to
    // the deletion (velmora_persons_cleanup) where the deleting manager does
    // not manage the task's project: skipped here, not refused.
    R"(create or replace function @S@.velmora_tasks_rights() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp as $$
declare
  me text := current_user;
  others boolean;
begin
  if not @S@.velmora_restricted() then
    return coalesce(NEW, OLD);
  end if;
  if TG_OP = 'INSERT' then
    if not @S@.velmora_manages(me, @S@.velmora_project_of_part(NEW.tsk_partid)) then
      perform @S@.velmora_refuse('only a manager of this project may add tasks to it.');
    end if;
    return NEW;
  end if;
  if TG_OP = 'DELETE' then
    if not @S@.velmora_manages(me, @S@.velmora_project_of_part(OLD.tsk_partid)) then
      perform @S@.velmora_refuse('only a manager of this project may delete its tasks.');
    end if;
    return OLD;
  end if;
  if @S@.velmora_manages(me, @S@.velmora_project_of_part(OLD.tsk_partid))
     and (NEW.tsk_partid = OLD.tsk_partid or @S@.velmora_manages(me, @S@.velmora_project_of_part(NEW.tsk_partid))) then
    return NEW;
  end if;
  if NEW is not distinct from OLD then
    return NEW;
  end if;
  others := (NEW.tsk_partid, NEW.tsk_typeid, NEW.tsk_desc, NEW.tsk_issuedate, NEW.tsk_estimatedate,
             NEW.tsk_estimatehours, NEW.tsk_completedate, NEW.tsk_notes)
            is distinct from
            (OLD.tsk_partid, OLD.tsk_typeid, OLD.tsk_desc, OLD.tsk_issuedate, OLD.tsk_estimatedate,
             OLD.tsk_estimatehours, OLD.tsk_completedate, OLD.tsk_notes);
  if not others and (NEW.tsk_curassignid, NEW.tsk_issuedpersonid)
                    is not distinct from (OLD.tsk_curassignid, OLD.tsk_issuedpersonid) then
    if OLD.tsk_curassignid is not null and OLD.tsk_curassignid = @S@.velmora_member_id(me) then
      return NEW;
    end if;
    perform @S@.velmora_refuse('only the member a task is assigned to, or a manager of its project, may change its percent complete.');
  end if;
  if not others and NEW.tsk_complete is not distinct from OLD.tsk_complete
     and (NEW.tsk_curassignid is null or NEW.tsk_curassignid = OLD.tsk_curassignid)
     and (NEW.tsk_issuedpersonid is null or NEW.tsk_issuedpersonid = OLD.tsk_issuedpersonid)
     and @S@.velmora_manages_any(me) then
    return null;
  end if;
  if NEW.tsk_completedate is distinct from OLD.tsk_completedate then
    perform @S@.velmora_refuse('only a manager of this project may approve its tasks.');
  end if;
  if NEW.tsk_desc is distinct from OLD.tsk_desc then
    perform @S@.velmora_refuse('only a manager of this project may rename its tasks.');
  end if;
  perform @S@.velmora_refuse('only a manager of this project may change its tasks.');
  return null;
end
$$)",

    // A member books, changes and deletes their own hours; new bookings only
    // on tasks assigned to them. An entry already booked stays theirs to
    // correct when the task is given to someone else, as in the console.
    R"(create or replace function @S@.velmora_hours_rights() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp as $$
declare
  me text := current_user;
  me_id integer;
begin
  if not @S@.velmora_restricted() then
    return coalesce(NEW, OLD);
  end if;
  me_id := @S@.velmora_member_id(me);
  if TG_OP in ('UPDATE', 'DELETE') and OLD.hor_personid is distinct from me_id
     and not @S@.velmora_manages(me, @S@.velmora_project_of_task(OLD.hor_taskid)) then
    if TG_OP = 'DELETE' then
      perform @S@.velmora_refuse('only a manager of this project may delete another member''s hours.');
    end if;
    perform @S@.velmora_refuse('only a manager of this project may change another member''s hours.');
  end if;
  if TG_OP = 'DELETE' then
    return OLD;
  end if;
  if @S@.velmora_manages(me, @S@.velmora_project_of_task(NEW.hor_taskid)) then
    return NEW;
  end if;
  if NEW.hor_personid is distinct from me_id then
    perform @S@.velmora_refuse('only a manager of this project may book hours for another member.');
  end if;
  if (TG_OP = 'INSERT' or NEW.hor_taskid is distinct from OLD.hor_taskid)
     and @S@.velmora_assignee(NEW.hor_taskid) is distinct from me_id then
    perform @S@.velmora_refuse('you may book hours only on tasks assigned to you.');
  end if;
  return NEW;
end
$$)",

    R"(create or replace function @S@.velmora_attachments_rights() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp as $$
declare
  me text := current_user;
begin
  if not @S@.velmora_restricted() then
    return coalesce(NEW, OLD);
  end if;
  if TG_OP = 'INSERT' then
    if not @S@.velmora_manages(me, @S@.velmora_project_of_task(NEW.atm_taskid)) then
      perform @S@.velmora_refuse('only a manager of this project may attach files to its tasks.');
    end if;
    return NEW;
  end if;
  if TG_OP = 'DELETE' then
    if not @S@.velmora_manages(me, @S@.velmora_project_of_task(OLD.atm_taskid)) then
      perform @S@.velmora_refuse('only a manager of this project may remove files from its tasks.');
    end if;
    return OLD;
  end if;
  if not (@S@.velmora_manages(me, @S@.velmora_project_of_task(OLD.atm_taskid))
          and @S@.velmora_manages(me, @S@.velmora_project_of_task(NEW.atm_taskid))) then
    perform @S@.velmora_refuse('only a manager of this project may change the files of its tasks.');
  end if;
  return NEW;
end
$$)",

    // Removing a member removes their manager rows first: in a project the
    // deleting manager does not manage, the deletion does it (skipped here).
    R"(create or replace function @S@.velmora_managers_rights() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp as $$
declare
  me text := current_user;
begin
  if not @S@.velmora_restricted() then
    return coalesce(NEW, OLD);
  end if;
  if TG_OP = 'INSERT' then
    if not (exists (select 1 from @S@.projects where prj_id = NEW.pm_projectid)
            and @S@.velmora_manages(me, NEW.pm_projectid)) then
      perform @S@.velmora_refuse('only a manager of this project may change its managers.');
    end if;
    return NEW;
  end if;
  if TG_OP = 'DELETE' then
    if not @S@.velmora_manages(me, OLD.pm_projectid) then
      if @S@.velmora_manages_any(me) then
        return null;
      end if;
      perform @S@.velmora_refuse('only a manager of this project may change its managers.');
    end if;
    return OLD;
  end if;
  if not (@S@.velmora_manages(me, OLD.pm_projectid) and @S@.velmora_manages(me, NEW.pm_projectid)) then
    perform @S@.velmora_refuse('only a manager of this project may change its managers.');
  end if;
  return NEW;
end
$$)",

    R"(create or replace function @S@.velmora_persons_rights() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp as $$
begin
  if @S@.velmora_restricted() and not @S@.velmora_manages_any(current_user) then
    perform @S@.velmora_refuse('only a manager of a project may add, change or remove team members.');
  end if;
  return coalesce(NEW, OLD);
end
$$)",

    R"(create or replace function @S@.velmora_types_rights() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp as $$
begin
  if @S@.velmora_restricted() and not @S@.velmora_manages_any(current_user) then
    perform @S@.velmora_refuse('only a manager of a project may add, change or remove task types.');
  end if;
  return coalesce(NEW, OLD);
end
$$)",
};

// For every login. Runs as the owner, so it reads and locks what it needs.
const char *const kRules[] = {
    // The booking rules: no negative hours, no day outside the task's issue
    // and approval days, at most 24 hours a member and day. The member's day
    // is locked as the console locks it (pg_advisory_xact_lock(member, Julian
    // day), both days of a moved entry in one order), so two bookings cannot
    // both find room.
    R"(create or replace function @S@.velmora_hours_rules() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  issued timestamp;
  approved timestamp;
  booked double precision;
  who text;
begin
  if TG_OP = 'UPDATE' and (NEW.hor_personid, NEW.hor_date, NEW.hor_time, NEW.hor_taskid)
                          is not distinct from (OLD.hor_personid, OLD.hor_date, OLD.hor_time, OLD.hor_taskid) then
    return NEW;
  end if;
  if NEW.hor_personid is null or NEW.hor_date is null or NEW.hor_time is null or NEW.hor_taskid is null then
    return NEW; -- left to the constraints of the table
  end if;
  if NEW.hor_time < 0 then
    raise exception using errcode = 'VM002', message = 'The server refused this change: hours cannot be negative.';
  end if;
  if TG_OP = 'UPDATE' and (OLD.hor_personid, OLD.hor_date) < (NEW.hor_personid, NEW.hor_date) then
    perform pg_advisory_xact_lock(OLD.hor_personid, to_char(OLD.hor_date, 'J')::integer);
  end if;
  perform pg_advisory_xact_lock(NEW.hor_personid, to_char(NEW.hor_date, 'J')::integer);
  if TG_OP = 'UPDATE' and (OLD.hor_personid, OLD.hor_date) > (NEW.hor_personid, NEW.hor_date) then
    perform pg_advisory_xact_lock(OLD.hor_personid, to_char(OLD.hor_date, 'J')::integer);
  end if;
  select tsk_issuedate, tsk_completedate into issued, approved
    from @S@.tasks where tsk_id = NEW.hor_taskid for share;
  if approved is not null and NEW.hor_date > approved::date then
    raise exception using errcode = 'VM002', message = format(
      'The server refused this change: the day %s is after the task was approved (%s).',
      to_char(NEW.hor_date, 'YYYY-MM-DD'), to_char(approved, 'YYYY-MM-DD'));
  end if;
  if issued is not null and NEW.hor_date < issued::date then
    raise exception using errcode = 'VM002', message = format(
      'The server refused this change: the day %s is before the task was issued (%s).',
      to_char(NEW.hor_date, 'YYYY-MM-DD'), to_char(issued, 'YYYY-MM-DD'));
  end if;
  select coalesce(sum(hor_time), 0) into booked from @S@.hours
   where hor_personid = NEW.hor_personid and hor_date = NEW.hor_date and hor_id is distinct from NEW.hor_id;
  -- Hours are fractions: a sum of exactly 24 may be a little above it.
  if booked + NEW.hor_time > 24 + 1e-9 then
    select prn_name into who from @S@.persons where prn_id = NEW.hor_personid;
    raise exception using errcode = 'VM002', message = format(
      'The server refused this change: it would give %s more than 24 hours on %s.',
      coalesce(who, 'the member'), to_char(NEW.hor_date, 'YYYY-MM-DD'));
  end if;
  return NEW;
end
$$)",

    // What deleting a member leaves behind goes with it: the console removes
    // it first, but not in a project the deleting manager does not manage.
    R"(create or replace function @S@.velmora_persons_cleanup() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  delete from @S@.managers where pm_personid = OLD.prn_id;
  update @S@.tasks set tsk_curassignid = null where tsk_curassignid = OLD.prn_id;
  update @S@.tasks set tsk_issuedpersonid = null where tsk_issuedpersonid = OLD.prn_id;
  return OLD;
end
$$)",
};

struct TableRules
{
    const char *table;
    const char *rights;  // trigger function, or nullptr
    const char *insert;  // WITH CHECK of the members' inserts, or nullptr: none allowed
    const char *update;  // WITH CHECK of their updates
};

// Row-level security: what a member's new or changed row must be. The
// triggers decide first and say why; these hold should a trigger be gone.
const TableRules kTables[] = {
    {"projects", "velmora_projects_rights", "@S@.velmora_manages_any(current_user)",
     "@S@.velmora_manages(current_user, prj_id)"},
    {"groups", "velmora_groups_rights", "@S@.velmora_manages(current_user, grp_projectid)",
     "@S@.velmora_manages(current_user, grp_projectid)"},
    {"parts", "velmora_parts_rights", "@S@.velmora_manages(current_user, @S@.velmora_project_of_group(prt_groupid))",
     "@S@.velmora_manages(current_user, @S@.velmora_project_of_group(prt_groupid))"},
    {"tasks", "velmora_tasks_rights", "@S@.velmora_manages(current_user, @S@.velmora_project_of_part(tsk_partid))", "true"},
    {"hours", "velmora_hours_rights",
     "@S@.velmora_manages(current_user, @S@.velmora_project_of_task(hor_taskid)) "
     "or (hor_personid = @S@.velmora_member_id(current_user) and @S@.velmora_assignee(hor_taskid) = hor_personid)",
     "@S@.velmora_manages(current_user, @S@.velmora_project_of_task(hor_taskid)) "
     "or hor_personid = @S@.velmora_member_id(current_user)"},
    {"attachments", "velmora_attachments_rights",
     "@S@.velmora_manages(current_user, @S@.velmora_project_of_task(atm_taskid))",
     "@S@.velmora_manages(current_user, @S@.velmora_project_of_task(atm_taskid))"},
    {"managers", "velmora_managers_rights", "@S@.velmora_manages(current_user, pm_projectid)",
     "@S@.velmora_manages(current_user, pm_projectid)"},
    {"persons", "velmora_persons_rights", "@S@.velmora_manages_any(current_user)", "@S@.velmora_manages_any(current_user)"},
    {"types", "velmora_types_rights", "@S@.velmora_manages_any(current_user)", "@S@.velmora_manages_any(current_user)"},
    {"version", nullptr, nullptr, nullptr},
};

QString table(const char *name) { return QStringLiteral("@S@.") + QString::fromLatin1(name); }

} // namespace

QStringList securing(const Names &names)
{
    QStringList out;
    for (const char *sql : kHelpers)
        out << QString::fromUtf8(sql);
    for (const char *sql : kRights)
        out << QString::fromUtf8(sql);
    for (const char *sql : kRules)
        out << QString::fromUtf8(sql);

    // Trigger functions are for triggers only: nobody may hang them on a
    // table of their own, where the owner's rights would act for them.
    for (const char *fn : {"velmora_projects_rights", "velmora_groups_rights", "velmora_parts_rights", "velmora_tasks_rights",
                           "velmora_hours_rights", "velmora_attachments_rights", "velmora_managers_rights",
                           "velmora_persons_rights", "velmora_types_rights", "velmora_hours_rules", "velmora_persons_cleanup"})
        out << QStringLiteral("revoke all on function @S@.%1() from public").arg(QString::fromLatin1(fn));

    // Triggers fire in the order of their names: rights, then rules, then cleanup.
    for (const TableRules &t : kTables) {
        const QString name = table(t.table);
        if (t.rights) {
            out << QStringLiteral("drop trigger if exists velmora_1_rights on %1").arg(name)
                << QStringLiteral("create trigger velmora_1_rights before insert or update or delete on %1 "
                                  "for each row execute function @S@.%2()")
                       .arg(name, QString::fromLatin1(t.rights));
        }
    }
    out << QStringLiteral("drop trigger if exists velmora_2_rules on @S@.hours")
        << QStringLiteral("create trigger velmora_2_rules before insert or update on @S@.hours "
                          "for each row execute function @S@.velmora_hours_rules()")
        << QStringLiteral("drop trigger if exists velmora_3_cleanup on @S@.persons")
        << QStringLiteral("create trigger velmora_3_cleanup before delete on @S@.persons "
                          "for each row execute function @S@.velmora_persons_cleanup()");

    for (const TableRules &t : kTables) {
        const QString name = table(t.table);
        out << QStringLiteral("alter table %1 enable row level security").arg(name);
        for (const char *policy : {"velmora_others", "velmora_read", "velmora_add", "velmora_change", "velmora_remove"})
            out << QStringLiteral("drop policy if exists %1 on %2").arg(QString::fromLatin1(policy), name);
        // Evaluated once per statement, not once per row.
        out << QStringLiteral("create policy velmora_others on %1 to public using ((select not @S@.velmora_restricted())) "
                              "with check ((select not @S@.velmora_restricted()))")
                   .arg(name)
            << QStringLiteral("create policy velmora_read on %1 for select to @G@ using (true)").arg(name);
        if (t.insert) {
            out << QStringLiteral("create policy velmora_add on %1 for insert to @G@ with check (%2)")
                       .arg(name, QString::fromLatin1(t.insert))
                << QStringLiteral("create policy velmora_change on %1 for update to @G@ using (true) with check (%2)")
                       .arg(name, QString::fromLatin1(t.update))
                << QStringLiteral("create policy velmora_remove on %1 for delete to @G@ using (true)").arg(name);
        }
    }

    // Only the team's own logins connect; nobody but the owner creates
    // objects where the team's tables are.
    out << QStringLiteral("grant connect on database @D@ to @G@") << QStringLiteral("revoke connect on database @D@ from public")
        << QStringLiteral("grant usage on schema @S@ to @G@") << QStringLiteral("revoke create on schema @S@ from public");
    // Run by a superuser, the functions that act as their owner would act
    // as the superuser: they belong to the tables' owner instead.
    out << QStringLiteral("do $$ declare f regprocedure; begin "
                          "for f in select p.oid::regprocedure from pg_proc p "
                          "where p.pronamespace = @SL@::regnamespace and p.proname like 'velmora%' "
                          "and p.proowner <> (select oid from pg_roles where rolname = @OL@) loop "
                          "execute format('alter function %s owner to %I', f, @OL@); "
                          "end loop; end $$");
    QStringList all, writable;
    for (const TableRules &t : kTables) {
        all << table(t.table);
        if (t.insert)
            writable << table(t.table);
    }
    out << QStringLiteral("grant select on %1 to @G@").arg(all.join(QStringLiteral(", ")))
        << QStringLiteral("grant insert, update, delete on %1 to @G@").arg(writable.join(QStringLiteral(", ")));

    const QList<QPair<QString, QString>> tokens = {
        {QStringLiteral("@SL@"), literal(identifier(names.schema))},
        {QStringLiteral("@S@"), identifier(names.schema)}, {QStringLiteral("@GL@"), literal(names.group)},
        {QStringLiteral("@G@"), identifier(names.group)},  {QStringLiteral("@OL@"), literal(names.owner)},
        {QStringLiteral("@D@"), identifier(names.database)},
    };
    for (QString &sql : out)
        for (const auto &token : tokens)
            sql.replace(token.first, token.second);
    return out;
}

} // namespace ServerRightsSql
