#pragma once
// What every component that draws a sprite implements (the sprite renderer, the sprite mask). A sprite keeps
// its users in a circular list whose head is the sprite's own node and tells them when it changes or goes
// away; a user links itself when it resolves its sprite.

class Sprite;
struct SpriteUserList;

class SpriteUser
{
public:
    SpriteUser() = default;
    virtual ~SpriteUser() { UnlinkFromSprite(); }
    SpriteUser(const SpriteUser&) = delete;
    SpriteUser& operator=(const SpriteUser&) = delete;

    // The sprite is going away: the user drops its pointer.
    virtual void NotifySpriteDestroyed() = 0;
    virtual void NotifySpriteChanged() = 0;
    virtual Sprite* ResolveSprite() = 0;

    // Moves the node to the end of the user list of GetUserSprite(); nothing without a sprite.
    void LinkToSprite();
    void UnlinkFromSprite();
    bool IsLinked() const { return m_List != nullptr; }
    Sprite* GetUserSprite() const { return m_Sprite; }
    void SetUserSprite(Sprite* sprite) { m_Sprite = sprite; }

private:
    friend class Sprite;

    Sprite* m_Sprite = nullptr;
    SpriteUserList* m_List = nullptr;
    SpriteUser* m_Previous = nullptr;
    SpriteUser* m_Next = nullptr;
};

// A sprite's user list, walked from first to last.
struct SpriteUserList
{
    SpriteUser* first = nullptr;
    SpriteUser* last = nullptr;
};
