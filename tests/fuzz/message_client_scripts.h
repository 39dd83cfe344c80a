// The seed scripts of the client-message target: what a server's code writes for
// each, on the server of the target's game just after its join snapshot (see
// message_client_seeds.h). The construct calls: every one of the game's, on the class
// it is made for and on the subclasses it lands on, each made as the game makes it
// and then sent once more. The sequences: repeats, deletes and adoptions in an order
// an honest server never sends, each named after what it does.
#pragma once

#include <string>
#include <vector>

#include "fuzz/message_client_seeds.h"
#include "fuzz/message_fuzz.h"
#include "game/enemies/Asteroid.h"
#include "game/enemies/BossChicken.h"
#include "game/enemies/BossChickenClothed.h"
#include "game/enemies/BossMotherHen.h"
#include "game/enemies/BossSphereShip.h"
#include "game/enemies/BossUfo.h"
#include "game/enemies/BossYolk.h"
#include "game/enemies/BossYolkShell.h"
#include "game/enemies/Bugle.h"
#include "game/enemies/Chicken.h"
#include "game/enemies/ChickenBalloon.h"
#include "game/enemies/Comet.h"
#include "game/enemies/Egg.h"
#include "game/enemies/EggShip.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyGroup.h"
#include "game/enemies/FlyingSaucer.h"
#include "game/enemies/Present.h"
#include "game/enemies/Rocket.h"
#include "game/enemies/Tentacle.h"
#include "game/enemies/YolkRaygun.h"
#include "game/menus/ContextPause.h"
#include "game/objects/MotionSequencer.h"
#include "game/players/AddOnEnergyOrb.h"
#include "game/players/AddOnFryingPan.h"
#include "game/players/AddOnInvincibilityRing.h"
#include "game/players/BulletConeBeam.h"
#include "game/players/BulletEnemy.h"
#include "game/players/BulletLaser.h"
#include "game/players/BulletProjectile.h"
#include "game/players/BulletTracer.h"
#include "game/players/CollectibleCoin.h"
#include "game/players/CollectibleFood.h"
#include "game/players/CollectibleGift.h"
#include "game/players/CollectiblePowerUp.h"
#include "game/players/MissileLauncher.h"
#include "game/players/PlayerInfo.h"
#include "game/players/PlayerObject.h"
#include "game/players/SuperWeapon.h"
#include "game/players/SuperWeaponLauncherRpc.h"
#include "game/players/Weapon.h"
#include "game/players/WeaponLightning.h"
#include "game/players/WeaponRpc.h"
#include "game/session/GameController.h"
#include "game/session/GameControllerRpc.h"
#include "game/session/MyRootObject.h"

namespace fuzz {

// The first object of class T in the tree under `node` whose parent `accept` takes.
template <class T>
T* findUnder(QelBase* node, const std::function<bool(QelBase*)>& accept = {}) {
    // The walk is depth-first and in child order: a child is tested before its own descendants,
    // and those before its next sibling. The starting node itself is never a candidate. A null
    // node gives an empty loop and a null result, so a missing layer reads as "not found".
    for (BasicLink* l = node ? node->firstChild : nullptr; l; l = l->next) {
        auto* child = static_cast<QelBase*>(l);
        // accept receives the parent, not the match, so a caller can choose an object by what
        // holds it. An empty accept takes whatever parent the match has. A child of type T whose
        // parent is turned down is still searched below, since the recursion follows either way.
        if (auto* t = dynamic_cast<T*>(child); t && (!accept || accept(node))) return t;
        if (T* t = findUnder<T>(child, accept)) return t;
    }
    return nullptr;
}

// Builds the scripts without running them. Each entry is a name and a closure that does its
// sending only when it is called with a SeedInput. The closures copy raw pointers into this
// server's tree, so they are valid for this server alone and only while those objects live.
inline std::vector<SeedScript> clientSeedScripts(NetRole& server) {
    // The role is set before anything else because the script bodies register new objects through
    // THEROLE. It stays set after the return, and a script run later needs it to point at this
    // same server.
    THEROLE = &server;
    auto* root = dynamic_cast<MyRootObject*>(server.root);
    GameController* gc = root->gameController;
    PlayerInfo* player = root->findSoloPlayerInfo();
    PlayerObject* ship = player->getShip();
    // A chicken of the wave, a member of its staggered group.
    Chicken* chicken = findUnder<Chicken>(gc->enemyLayer, [](QelBase* p) {
        // Requiring a staggered group as the parent matters later: the carried-pickup script uses
        // chicken->parent as the group to hang on the gift, and a chicken placed directly in the
        // layer would give it the layer instead.
        return dynamic_cast<EnemyGroupStaggered*>(p) != nullptr;
    });
    check(gc && player && ship && chicken);
    const D3DXVECTOR3 at(0, 40, 0);
    // A quarter turn in radians. The player's shots below pass it as it is and the enemy shots
    // pass its negative, so the two are half a turn apart.
    const float up = 1.5707964f;
    // A pointer is kept because the closures capture by value. Naming the reference server inside
    // one of them would copy the whole NetRole, and changes to nextObjectUID would then land in
    // the copy.
    NetRole* role = &server;
    std::vector<SeedScript> scripts;

    // The object made as the game makes it, then its construct calls once more.
    auto twice = [&](const std::string& name, std::function<void()> makeIt) {
        // makeIt is captured by value because the parameter is gone once twice returns, long
        // before the script runs. The same holds for the other helpers here that store a closure.
        scripts.push_back({"construct_twice_" + name, [makeIt](SeedInput& in) {
                               makeIt();
                               // The cut comes right after makeIt, so the bytes it returns hold
                               // all that makeIt sent and nothing else. For the base-call scripts
                               // below that means two construct calls, the object's own and the
                               // base one, and both go into the repeat.
                               const std::vector<uint8_t> first = in.cut();
                               in.constructsAgain(first);
                           }});
    };
    QelBase* enemies = gc->enemyLayer;
    QelBase* enemyShots = gc->enemyShotLayer;
    QelBase* shots = gc->playerShotLayer;
    QelBase* pickups = gc->collectibleLayer;
    // Unlike the four layers above, this node belongs to the ship. Its address is read once, here,
    // so the closures that use addOns keep this node even if the ship's field changes later.
    QelBase* addOns = ship->addOns;

    // Enemies, and the base calls on the subclasses the game makes.
    twice("chicken", [=] { make<Chicken>(enemies, [](Chicken& c) { c.construct(); }); });
    // The lambda takes a Chicken& although the object is a ChickenWandering, so construct is
    // looked up in Chicken. With the subclass as the parameter type, a construct declared there
    // would hide the base one and a different call could be sent.
    twice("chicken_on_wandering", [=] { make<ChickenWandering>(enemies, [](Chicken& c) { c.construct(); }); });
    twice("chicken_balloon", [=] { make<ChickenBalloon>(enemies, [](ChickenBalloon& c) { c.construct(0); }); });
    twice("yolk_raygun", [=] { make<YolkRaygun>(enemies, [](YolkRaygun& c) { c.construct(-100, 100); }); });
    twice("boss_yolk_shell", [=] { make<BossYolkShell>(enemies, [](BossYolkShell& c) { c.construct(); }); });
    // The inner lambda may capture by reference because it refers to the copies of at and up held
    // in the outer closure, and those live for the whole call of makeIt. An outer closure
    // capturing by reference would be left with dead locals once this function returns.
    twice("asteroid", [=] { make<Asteroid>(enemies, [&](Asteroid& c) { c.construct(0, at, 50, up, 1); }); });
    twice("egg_ship", [=] { make<EggShip>(enemies, [](EggShip& c) { c.construct(); }); });
    twice("boss_chicken", [=] { make<BossChicken>(enemies, [](BossChicken& c) { c.construct(0); }); });
    twice("boss_chicken_1", [=] { make<BossChicken1>(enemies, [](BossChicken1& c) { c.construct(0); }); });
    twice("boss_chicken_on_2", [=] { make<BossChicken2>(enemies, [](BossChicken2& c) { c.construct(0); }); });
    twice("boss_chicken_on_3", [=] { make<BossChicken3>(enemies, [](BossChicken3& c) { c.construct(0); }); });
    twice("boss_chicken_clothed", [=] {
        make<BossChickenClothed>(enemies, [](BossChickenClothed& c) { c.construct(); });
    });
    twice("boss_chicken_clothed_on_1", [=] {
        make<BossChickenClothed1>(enemies, [](BossChickenClothed1& c) { c.construct(); });
    });
    twice("boss_chicken_clothed_on_2", [=] {
        make<BossChickenClothed2>(enemies, [](BossChickenClothed2& c) { c.construct(); });
    });
    twice("boss_chicken_clothed_on_3", [=] {
        make<BossChickenClothed3>(enemies, [](BossChickenClothed3& c) { c.construct(); });
    });
    twice("bugle", [=] { make<Bugle>(enemies, [](Bugle& c) { c.construct(1, 2, 1); }); });
    twice("tentacle", [=] { make<Tentacle>(enemies, [&](Tentacle& c) { c.construct(at, 0, false); }); });
    twice("tentacle_on_laser_gun", [=] {
        // The one tentacle that passes true as its last argument. The other four pass false, so
        // the seeds carry both values of the flag.
        make<TentacleLaserGun>(enemies, [&](Tentacle& c) { c.construct(at, 0, true); });
    });
    twice("tentacle_on_beam_gun", [=] { make<TentacleBeamGun>(enemies, [&](Tentacle& c) { c.construct(at, 0, false); }); });
    twice("tentacle_on_egg_gun", [=] { make<TentacleEggGun>(enemies, [&](Tentacle& c) { c.construct(at, 0, false); }); });
    twice("tentacle_on_bolt_gun", [=] { make<TentacleBoltGun>(enemies, [&](Tentacle& c) { c.construct(at, 0, false); }); });
    twice("boss_yolk", [=] { make<BossYolk>(enemies, [](BossYolk& c) { c.construct(); }); });
    twice("boss_ufo_1", [=] { make<BossUfo1>(enemies, [](BossUfo1& c) { c.construct(); }); });
    twice("boss_ufo_2", [=] { make<BossUfo2>(enemies, [](BossUfo2& c) { c.construct(); }); });
    twice("boss_ufo_3", [=] { make<BossUfo3>(enemies, [](BossUfo3& c) { c.construct(); }); });
    twice("boss_ufo_4", [=] { make<BossUfo4>(enemies, [](BossUfo4& c) { c.construct(); }); });
    twice("comet", [=] { make<Comet>(enemies, [&](Comet& c) { c.construct(at, 50, up, 1); }); });
    twice("enemy_group", [=] { make<EnemyGroup>(enemies, [](EnemyGroup& c) { c.construct(); }); });
    twice("enemy_group_staggered", [=] {
        make<EnemyGroupStaggered>(enemies, [](EnemyGroupStaggered& c) { c.construct(0.5, 0.2, 0.4); });
    });
    twice("enemy_group_limited", [=] { make<EnemyGroupLimited>(enemies, [](EnemyGroupLimited& c) { c.construct(3); }); });
    twice("enemy_group_bezier", [=] {
        make<EnemyGroupBezier>(enemies, [](EnemyGroupBezier& c) { c.construct(50, false, 100, -200, 200, 0, 200); });
    });
    twice("boss_mother_hen", [=] { make<BossMotherHen>(enemies, [](BossMotherHen& c) { c.construct(); }); });
    twice("flying_saucer", [=] { make<FlyingSaucer>(enemies, [](FlyingSaucer& c) { c.construct(1); }); });
    twice("boss_sphere_ship", [=] { make<BossSphereShip>(enemies, [](BossSphereShip& c) { c.construct(); }); });
    twice("present", [=] { make<Present>(enemies, [&](Present& c) { c.construct(at, 50, up, 1); }); });
    twice("rocket_on_homing", [=] { make<RocketHoming>(enemies, [](RocketHoming& c) { c.construct(100); }); });
    // The base calls that no operation sends, each on a new object of a subclass.
    twice("enemy_base_on_chicken", [=] {
        // The chicken gets its normal construct first, so the base call that follows reaches an
        // object that is already built. The order is part of the seed: sent the other way round,
        // the base call would meet a bare object.
        Chicken* c = make<Chicken>(enemies, [](Chicken& c) { c.construct(); });
        // The cast picks the Enemy view of the object to go with Enemy::ConstructRpc. The setter
        // is empty because this script fills in no argument.
        sendOnly<Enemy::ConstructRpc>(static_cast<Enemy*>(c), [](Enemy::ConstructRpc&) {});
    });
    twice("boss_ufo_base_on_1", [=] {
        BossUfo1* u = make<BossUfo1>(enemies, [](BossUfo1& c) { c.construct(); });
        sendOnly<BossUfo::ConstructRpc>(static_cast<BossUfo*>(u), [](BossUfo::ConstructRpc&) {});
    });
    twice("rocket_base_on_homing", [=] {
        RocketHoming* r = make<RocketHoming>(enemies, [](RocketHoming& c) { c.construct(100); });
        sendOnly<Rocket::ConstructRpc>(static_cast<Rocket*>(r), [](Rocket::ConstructRpc&) {});
    });

    // Enemy shots.
    twice("bullet_purple_bolt", [=] {
        make<BulletPurpleBolt>(enemyShots, [&](BulletPurpleBolt& c) { c.construct(at, -up, 100); });
    });
    twice("bullet_zig_zag", [=] { make<BulletZigZag>(enemyShots, [&](BulletZigZag& c) { c.construct(at, -up, 100); }); });
    twice("bullet_taper_beam_on_green", [=] {
        // The beam takes the chicken found at the start as its first argument, so this script
        // needs that chicken still alive on the server. The parameter is the base BulletTaperBeam,
        // which makes the green, red and yolk variants go through the same construct lookup.
        make<BulletTaperBeamGreen>(enemyShots, [&](BulletTaperBeam& c) { c.construct(chicken, at, -up, 0.1f, 1); });
    });
    twice("bullet_taper_beam_on_red", [=] {
        make<BulletTaperBeamRed>(enemyShots, [&](BulletTaperBeam& c) { c.construct(chicken, at, -up, 0.1f, 1); });
    });
    twice("bullet_taper_beam_on_yolk", [=] {
        make<BulletTaperBeamYolk>(enemyShots, [&](BulletTaperBeam& c) { c.construct(chicken, at, -up, 0.1f, 1); });
    });
    twice("egg", [=] { make<Egg>(enemyShots, [&](Egg& c) { c.construct(at, -up, 100, true, false); }); });

    // The player's shots.
    auto projectile = [=](auto& c) { c.construct(player, at, up); };
    // These generic lambdas differ only in the argument list: projectile passes owner, place and
    // angle, tracer adds one number and cone adds three. They hold copies of player, at and up, so
    // they can be stored inside the scripts.
    auto tracer = [=](auto& c) { c.construct(player, at, up, 300); };
    auto cone = [=](auto& c) { c.construct(player, at, up, 0.3f, 1, 2); };
    // kind is a null pointer that carries nothing but a type. It is never dereferenced; T is read
    // from its declared type, which lets a single helper cover the whole list below. A
    // static_cast<BulletFork*>(nullptr) argument, for instance, makes T BulletFork.
    auto shot = [&](const std::string& name, auto* kind, auto construct) {
        using T = std::remove_pointer_t<decltype(kind)>;
        // construct is called on a T&, so the lookup starts in the exact class made and falls back
        // to an inherited construct only if that class declares none. The taper beams above start
        // from the base instead.
        twice(name, [=] { make<T>(shots, [&](T& c) { construct(c); }); });
    };
    shot("bullet_default", static_cast<BulletDefault*>(nullptr), projectile);
    shot("bullet_default_on_large", static_cast<BulletDefaultLarge*>(nullptr), projectile);
    shot("bullet_fork", static_cast<BulletFork*>(nullptr), projectile);
    shot("bullet_fork_on_large", static_cast<BulletForkLarge*>(nullptr), projectile);
    shot("bullet_neutron", static_cast<BulletNeutron*>(nullptr), projectile);
    shot("bullet_neutron_on_2", static_cast<BulletNeutron2*>(nullptr), projectile);
    shot("bullet_neutron_on_3", static_cast<BulletNeutron3*>(nullptr), projectile);
    shot("bullet_laser", static_cast<BulletLaser*>(nullptr), projectile);
    shot("bullet_laser_on_2", static_cast<BulletLaser2*>(nullptr), projectile);
    shot("bullet_laser_on_3", static_cast<BulletLaser3*>(nullptr), projectile);
    shot("bullet_laser_on_4", static_cast<BulletLaser4*>(nullptr), projectile);
    shot("bullet_tracer", static_cast<BulletTracer*>(nullptr), tracer);
    shot("bullet_tracer_on_gatling", static_cast<BulletGatling*>(nullptr), tracer);
    shot("bullet_tracer_on_gatling_2", static_cast<BulletGatling2*>(nullptr), tracer);
    shot("bullet_tracer_on_gatling_3", static_cast<BulletGatling3*>(nullptr), tracer);
    shot("bullet_tracer_on_thick_laser", static_cast<BulletThickLaser*>(nullptr), tracer);
    shot("bullet_cone_beam", static_cast<BulletConeBeam*>(nullptr), cone);
    shot("bullet_cone_beam_on_lightning", static_cast<BulletLightning*>(nullptr), cone);
    shot("bullet_cone_beam_on_plasma", static_cast<BulletPlasma*>(nullptr), cone);
    // The mine and the missile take an owner and a place but no angle, so none of the three
    // argument lists above fits and they call twice directly.
    twice("super_mine", [=] { make<SuperMine>(shots, [&](SuperMine& c) { c.construct(player, at); }); });
    twice("super_missile", [=] { make<SuperMissile>(shots, [&](SuperMissile& c) { c.construct(player, at); }); });

    // Pickups, add-ons, the player's record and ship, the controller.
    twice("collectible_coin", [=] { make<CollectibleCoin>(pickups, [&](CollectibleCoin& c) { c.construct(0, at); }); });
    twice("collectible_food", [=] { make<CollectibleFood>(pickups, [&](CollectibleFood& c) { c.construct(0, at); }); });
    twice("collectible_gift", [=] { make<CollectibleGift>(pickups, [&](CollectibleGift& c) { c.construct(0, at); }); });
    twice("collectible_power_up", [=] {
        make<CollectiblePowerUp>(pickups, [&](CollectiblePowerUp& c) { c.construct(at); });
    });
    twice("add_on_energy_orb", [=] {
        make<AddOnEnergyOrb>(addOns, [&](AddOnEnergyOrb& c) { c.construct(player, 30, 1, 0); });
    });
    twice("add_on_frying_pan", [=] {
        make<AddOnFryingPan>(addOns, [&](AddOnFryingPan& c) { c.construct(player, 30, 1, 0); });
    });
    twice("add_on_invincibility_ring", [=] {
        make<AddOnInvincibilityRing>(addOns, [&](AddOnInvincibilityRing& c) { c.construct(player, 3); });
    });
    twice("player_info", [=] {
        make<PlayerInfo>(root->playerInfoList, [](PlayerInfo& c) { c.construct(4242, 1, "Second"); });
    });
    // This makes a second ship for a player who already has one. The variable ship was read at the
    // start, so the other scripts still mean the first ship.
    twice("player_object", [=] { make<PlayerObject>(gc->playerLayer, [&](PlayerObject& c) { c.construct(player); }); });
    scripts.push_back({"construct_twice_game_controller", [=](SeedInput& in) {
                           // The controller is not made here, because the game already has one in
                           // place. A single construct call sent to it is therefore the repeat,
                           // which is why this script does not go through twice and has no
                           // constructsAgain.
                           sendOnly<GameController::ConstructRpc>(gc, [](GameController::ConstructRpc&) {});
                           in.cut();
                           in.ticks(1);
                       }});

    // A construct repeated, then a delete of the object, then a call on a held node of
    // the first construct.
    auto repeatThenDelete = [&](const std::string& name, std::function<Enemy*()> makeIt) {
        // makeIt returns an Enemy*, and the chicken and both groups convert to it. That common
        // base is what lets one script body read motionSequencer from all three.
        scripts.push_back({"repeat_then_delete_" + name, [=](SeedInput& in) {
                               Enemy* e = makeIt();
                               // Read before the construct is repeated and before the delete, so
                               // it names the node that belongs to the first construct. Once the
                               // enemy is deleted it can no longer be asked for it.
                               QelBase* held = e->motionSequencer;
                               const std::vector<uint8_t> first = in.cut();
                               in.constructsAgain(first);
                               sendDelete(e);
                               in.cut();
                               // The delete has its own message and a frame runs after it, so the
                               // add-child below arrives when the client has already dealt with
                               // the delete, not in the same batch.
                               in.ticks(1);
                               auto* node = new QelBase;
                               // A new object is registered before any call names it, and the
                               // other scripts that use a plain new keep the same order. The calls
                               // refer to objects across the network, so the object must be known
                               // to the role first.
                               THEROLE->registerObject(node);
                               sendAddChild(held, node);
                           }});
    };
    repeatThenDelete("chicken", [=] { return make<Chicken>(enemies, [](Chicken& c) { c.construct(); }); });
    repeatThenDelete("staggered_group", [=] {
        return make<EnemyGroupStaggered>(enemies, [](EnemyGroupStaggered& c) { c.construct(0.5, 0.2, 0.4); });
    });
    repeatThenDelete("limited_group", [=] {
        return make<EnemyGroupLimited>(enemies, [](EnemyGroupLimited& c) { c.construct(3); });
    });

    // A pickup holding a group (the chicken's own, or a new one), then carried by the
    // chicken, then the chicken deleted.
    auto carriedPickup = [&](const std::string& name, std::function<QelBase*()> group) {
        scripts.push_back({name, [=](SeedInput& in) {
                               auto* gift = make<CollectibleGift>(pickups, [&](CollectibleGift& c) { c.construct(0, at); });
                               // group runs before the cut, so a group it makes is announced in
                               // the same message as the gift and exists on the client before the
                               // add-child names it. When it returns the chicken's own group,
                               // nothing more is sent here.
                               QelBase* held = group();
                               in.cut();
                               // The held group already sits under another parent in both uses,
                               // and no remove-child is sent for it first. Moving it is left to
                               // the add-child call itself.
                               sendAddChild(gift, held);
                               in.cut();
                               // With the chicken's own group this closes a ring: the group holds
                               // the chicken, the chicken carries the gift and the gift holds the
                               // group. The delete below starts from inside that ring. With a new
                               // group there is no ring, only a chain from chicken to gift to
                               // group.
                               sendOnly<Enemy::AddCarriedRpc>(static_cast<Enemy*>(chicken),
                                                              [&](Enemy::AddCarriedRpc& c) { c._carried = gift; });
                               in.cut();
                               sendDelete(chicken);
                               in.cut();
                               in.ticks(1);
                           }});
    };
    // parent is read when the script runs, not when the list is built, so the group is the one the
    // chicken is in at that moment.
    carriedPickup("carried_pickup_holds_group_then_delete", [=] { return static_cast<QelBase*>(chicken->parent); });
    carriedPickup("carried_pickup_holds_new_group_then_delete", [=] {
        return make<EnemyGroup>(enemies, [](EnemyGroup& c) { c.construct(); });
    });

    // The ship's parts deleted over the network, then frames.
    auto deletePart = [&](const std::string& name, QelBase* part) {
        scripts.push_back({"delete_ship_" + name + "_then_frames", [=](SeedInput& in) {
                               sendDelete(part);
                               in.cut();
                               in.ticks(3);
                           }});
    };
    // The three parts are read from the ship now and passed by value, so each script deletes the
    // node the ship had when the list was built.
    deletePart("weapon", ship->weapon);
    deletePart("launcher", ship->launcher);
    deletePart("add_ons", ship->addOns);

    // A new chicken's copy as the server writes it (its objects spawned and copied as
    // a join snapshot delivers them, then the chicken put under the enemy layer), and
    // one whose hit-area list names a node of another class.
    auto copyOfChicken = [&](const std::string& name, std::function<void(Chicken*)> before) {
        scripts.push_back({name, [=](SeedInput& in) {
                               // The next id is noted before the chicken is made, so it marks the
                               // first object of this copy. If it is 500 and the chicken and its
                               // parts take 500 to 504, the snapshot starts at 500 and leaves
                               // older objects out. Read after make, it would skip the chicken.
                               const int32_t first = role->nextObjectUID;
                               // The null parent keeps the chicken out of the layers while it is
                               // copied. It joins the enemy layer through the separate add-child
                               // below.
                               Chicken* c = make<Chicken>(nullptr, [](Chicken& c) { c.construct(); });
                               // The hook runs before the snapshot is written, so what it changes
                               // is part of the copy. A node it registers gets an id after first
                               // and is therefore delivered along with the chicken.
                               before(c);
                               // The result is dropped on purpose: it holds the calls that make
                               // sent while building the chicken. Left in, they would build the
                               // chicken on the client by the usual route and the copy would no
                               // longer stand alone.
                               in.take();
                               sendAsSnapshot(first);
                               sendAddChild(enemies, c);
                               in.cut();
                               in.ticks(1);
                           }});
    };
    copyOfChicken("copy_chicken", [](Chicken*) {});
    copyOfChicken("copy_hit_area_list_names_node", [](Chicken* c) {
        auto* node = new QelBase;
        THEROLE->registerObject(node);
        c->hitAreas.append(node);
    });

    // A pause overlay set, adopted by the chicken, the chicken deleted, then frames.
    scripts.push_back({"overlay_adopted_by_enemy_then_delete", [=](SeedInput& in) {
                           auto* pause = new ContextPause;
                           THEROLE->registerObject(pause);
                           sendOnly<MyRootObject::SetOverlayRpc>(root,
                                                                 [&](MyRootObject::SetOverlayRpc& c) { c.obj = pause; });
                           in.cut();
                           // From here two places refer to the overlay: the root, through the call
                           // above, and the chicken, as its parent. Deleting the chicken ends the
                           // second while no call clears the first, and the two frames then run in
                           // that state.
                           sendAddChild(chicken, pause);
                           in.cut();
                           sendDelete(chicken);
                           in.cut();
                           in.ticks(2);
                       }});

    // The root's copy with the next object id of the chicken, then a new chicken.
    scripts.push_back({"root_copy_next_id_in_use_then_spawn", [=](SeedInput& in) {
                           const int32_t next = role->nextObjectUID;
                           // The counter is lowered only while the root is copied. With the
                           // chicken at id 120 and the counter at 900, the copy says 120 while the
                           // server goes on from 900. Without the restore before make, the server
                           // itself would give the new chicken an id in use.
                           role->nextObjectUID = chicken->objectUID;
                           sendCopy(root);
                           role->nextObjectUID = next;
                           in.cut();
                           make<Chicken>(enemies, [](Chicken& c) { c.construct(); });
                       }});

    // Null owners: add-on constructs (the owner taken out of the call the game sends),
    // the add-on put under the ship's node, then frames.
    auto nullOwner = [&](const std::string& name, std::function<QelBase*()> makeIt) {
        scripts.push_back({"null_owner_" + name, [=](SeedInput& in) {
                               // The add-on is made with its real owner and without a parent. Only
                               // the bytes are changed afterwards, so the server's own object
                               // keeps its owner.
                               QelBase* addOn = makeIt();
                               const std::vector<uint8_t> made = in.take();
                               // take returned the bytes without queueing them, so the rewritten
                               // version is added to the messages by hand. This must come before
                               // the add-child below, which names an object that the client learns
                               // of from this message.
                               in.messages.push_back(in.rewrite(
                                   made, true, [](const RuntimeClass*) { return true; }, [](RPC& call) {
                                       // The class filter lets every class through, so this test
                                       // does the selecting: only construct calls lose their
                                       // owner, and the rest of the message is passed on as it
                                       // was. The argument is found by its name as text, so
                                       // renaming _owner in a call means changing it here too.
                                       if (SeedInput::isConstructCall(call.getClass()))
                                           SeedInput::setPointerArgument(call, "_owner", nullptr);
                                   }));
                               sendAddChild(addOns, addOn);
                               in.cut();
                               in.ticks(1);
                           }});
    };
    nullOwner("add_on_energy_orb", [=] {
        return make<AddOnEnergyOrb>(nullptr, [&](AddOnEnergyOrb& c) { c.construct(player, 30, 1, 0); });
    });
    nullOwner("add_on_frying_pan", [=] {
        return make<AddOnFryingPan>(nullptr, [&](AddOnFryingPan& c) { c.construct(player, 30, 1, 0); });
    });
    nullOwner("add_on_invincibility_ring", [=] {
        return make<AddOnInvincibilityRing>(nullptr, [&](AddOnInvincibilityRing& c) { c.construct(player, 3); });
    });
    // The weapon's owner taken away, then a shot.
    scripts.push_back({"null_owner_weapon_fire", [=](SeedInput& in) {
                           // Both calls go out in one cut and in this order, so the shot follows
                           // the loss of the owner with no frame in between. Swapped, the shot
                           // would still have its owner.
                           sendOnly<Weapon::SetOwnerRpc>(ship->weapon, [](Weapon::SetOwnerRpc& c) { c._owner = nullptr; });
                           sendOnly<Weapon::FireRpc>(ship->weapon, [&](Weapon::FireRpc& c) { c.origin = at; });
                           in.cut();
                           in.ticks(1);
                       }});
    // A beam weapon without an owner, then its power level.
    scripts.push_back({"null_owner_beam_power_level", [=](SeedInput& in) {
                           // No SetOwner call is sent for this weapon, so unlike the case above
                           // the owner is not taken away but never given. It hangs under the ship
                           // as an extra child, and ship->weapon is left alone.
                           auto* beam = new WeaponLightning;
                           THEROLE->registerObject(beam);
                           sendAddChild(ship, beam);
                           in.cut();
                           sendOnly<Weapon::SetPowerLevelRpc>(static_cast<Weapon*>(beam),
                                                              [](Weapon::SetPowerLevelRpc& c) { c._powerLevel = 2; });
                           in.cut();
                           in.ticks(1);
                       }});
    // The launcher's owner taken away, then a launch.
    scripts.push_back({"null_owner_launcher_launch", [=](SeedInput& in) {
                           sendOnly<SuperWeaponLauncher::SetOwnerRpc>(
                               static_cast<SuperWeaponLauncher*>(ship->launcher),
                               [](SuperWeaponLauncher::SetOwnerRpc& c) { c._owner = nullptr; });
                           // The launch is sent before the cut, so it shares a message with the
                           // owner change, as the weapon's shot does.
                           sendOnly<SuperWeaponLauncher::LaunchRpc>(static_cast<SuperWeaponLauncher*>(ship->launcher),
                                                                    [&](SuperWeaponLauncher::LaunchRpc& c) { c.origin = at; });
                           in.cut();
                           in.ticks(1);
                       }});

    // A ship that enters its arriving state without an add-on node: one spawned and
    // never constructed, and the player's own after a delete of its node.
    scripts.push_back({"ship_arriving_unconstructed", [=](SeedInput& in) {
                           auto* other = new PlayerObject;
                           THEROLE->registerObject(other);
                           sendAddChild(gc->playerLayer, other);
                           // Only the waiting state is sent, and no construct call comes before
                           // it. Going on from there to the arriving state is left to the two
                           // frames that follow.
                           sendOnly<QelBase::SetStateRpc>(static_cast<QelBase*>(other), [](QelBase::SetStateRpc& c) {
                               c._state = PlayerObject::STATE_WAITING;
                           });
                           in.cut();
                           in.ticks(2);
                       }});
    scripts.push_back({"ship_arriving_after_add_on_node_delete", [=](SeedInput& in) {
                           // The field is read when the script runs. The cut after the delete
                           // gives it a message of its own, so the node is gone before the state
                           // change arrives.
                           sendDelete(ship->addOns);
                           in.cut();
                           sendOnly<QelBase::SetStateRpc>(static_cast<QelBase*>(ship), [](QelBase::SetStateRpc& c) {
                               c._state = PlayerObject::STATE_WAITING;
                           });
                           in.cut();
                           in.ticks(2);
                       }});

    // The controller taken off the root, adopted by the player's record, the record
    // deleted; and a layer taken off the controller.
    scripts.push_back({"remove_child_controller_then_adopt_and_delete", [=](SeedInput& in) {
                           // Children are chained through their own next link, so an object can be
                           // in only one child list at a time. Here the controller is unlinked
                           // first and adopted in a later message, so the delete of the record
                           // meets it as an ordinary child.
                           sendRemoveChild(root, gc);
                           in.cut();
                           sendAddChild(player, gc);
                           in.cut();
                           sendDelete(player);
                           in.cut();
                           in.ticks(1);
                       }});
    scripts.push_back({"remove_child_controller_layer", [=](SeedInput& in) {
                           // Unlike the controller above, the layer is not given a new parent. The
                           // frame runs with it outside the tree, and no call here clears the
                           // controller's enemyLayer field.
                           sendRemoveChild(gc, gc->enemyLayer);
                           in.cut();
                           in.ticks(1);
                       }});
    return scripts;
}

} // namespace fuzz
